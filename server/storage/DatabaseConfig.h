#pragma once

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <stdexcept>

namespace ciap::server {

// The bad --database value or an unreachable database at start-up: the text is for the
// operator.
class ConfigError : public std::runtime_error {
public:
    explicit ConfigError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// How to reach one database backend and what differs in its SQL. One subclass per backend;
// the rest of the server writes SQL both understand.
class DatabaseConfig {
public:
    enum class Backend { Sqlite, Postgres };

    virtual ~DatabaseConfig() = default;

    // A file path (or "sqlite:PATH") → SQLite; "postgresql://user:pass@host:port/db[?schema=s]"
    // → PostgreSQL. Throws ConfigError.
    static std::unique_ptr<DatabaseConfig> fromLocation(const QString& location);

    virtual Backend backend() const = 0;
    // Opens a new connection under the given Qt connection name; throws StorageError.
    virtual QSqlDatabase open(const QString& connectionName) const = 0;
    virtual QString describe() const = 0;      // for the log: never the password
    virtual QString beginWriteSql() const = 0; // starts a transaction that will write
    virtual QString lockClause() const = 0;    // appended to a SELECT that reads a row to change
    // Run once before the migrations on a fresh connection (e.g. create the schema).
    virtual void prepare(QSqlDatabase& db) const;
    // Statements that take and give back a lock around prepare() and the migrations, so that
    // servers starting together on a new database create it once; empty where the write
    // transaction of each step already excludes the others.
    virtual QString migrationLockSql() const { return {}; }
    virtual QString migrationUnlockSql() const { return {}; }
};

} // namespace ciap::server
