#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

// The host's data module: the one shared SQL connection (connection name "dtmDBGeral") on
// which the lookup queries of every screen run.
class DtmDBGeral final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* ConnectionName = "dtmDBGeral";

    // location: a SQLite file path, or postgresql://user:password@host:port/database.
    // Replaces an open connection. Throws EHostError with the driver's text on failure.
    void open(const QString& databaseSpec);
    void close();
    bool isOpen() const;
    QString databaseSpec() const { return m_spec; }

    // The connection; throws EHostError when it was never opened.
    QSqlDatabase database() const;
    // The platform's connection, database and transaction components are one object here.
    QSqlDatabase adcGeral() const { return database(); }
    QSqlDatabase dtbGeral() const { return database(); }
    QSqlDatabase ibtGeral() const { return database(); }

private:
    QString m_spec;
};

// The data module of the process.
DtmDBGeral& dtmDBGeral();
