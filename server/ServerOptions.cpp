#include "ServerOptions.h"

namespace ciap::server {

QString ServerOptions::usage() {
    return QStringLiteral(
               "usage: ciap-server --database <SQLite file | postgresql://user:pass@host:port/db>\n"
               "                   [--host 127.0.0.1] [--port %1] [--demo] [--token T]\n"
               "                   [--max-connections 256] [--max-frame-mib 64]\n"
               "The token may also come from the environment variable CIAP_SERVER_TOKEN.\n"
               "Listening on an address other than loopback requires a token.\n")
        .arg(DefaultPort);
}

std::optional<ServerOptions> ServerOptions::parse(const QStringList& arguments,
                                                  const QProcessEnvironment& environment,
                                                  QString* error) {
    ServerOptions o;
    o.token = environment.value(QStringLiteral("CIAP_SERVER_TOKEN"));
    auto fail = [error](const QString& why) {
        *error = why;
        return std::optional<ServerOptions>();
    };
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        auto value = [&](QString* out) {
            if (i + 1 >= arguments.size())
                return false;
            *out = arguments.at(++i);
            return true;
        };
        QString v;
        if (a == QLatin1String("--demo")) {
            o.demo = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            return fail(usage());
        } else if (!value(&v)) {
            return fail(QStringLiteral("unknown option or missing value: %1\n%2").arg(a, usage()));
        } else if (a == QLatin1String("--database")) {
            o.database = v;
        } else if (a == QLatin1String("--host")) {
            o.hostText = v == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : v;
            if (!o.host.setAddress(o.hostText))
                return fail(QStringLiteral("--host: not an IP address: %1").arg(v));
        } else if (a == QLatin1String("--port")) {
            bool ok = false;
            const uint port = v.toUInt(&ok);
            if (!ok || port > 65535)
                return fail(QStringLiteral("--port: not a port number: %1").arg(v));
            o.port = quint16(port);
        } else if (a == QLatin1String("--token")) {
            o.token = v;
        } else if (a == QLatin1String("--max-connections")) {
            bool ok = false;
            o.maxConnections = v.toInt(&ok);
            if (!ok || o.maxConnections < 1 || o.maxConnections > 4096)
                return fail(QStringLiteral("--max-connections: a number from 1 to 4096"));
        } else if (a == QLatin1String("--max-frame-mib")) {
            bool ok = false;
            o.maxFrameMiB = v.toLongLong(&ok);
            if (!ok || o.maxFrameMiB < 1 || o.maxFrameMiB > 1024)
                return fail(QStringLiteral("--max-frame-mib: a number from 1 to 1024"));
        } else {
            return fail(QStringLiteral("unknown option: %1\n%2").arg(a, usage()));
        }
    }
    if (o.database.trimmed().isEmpty())
        return fail(QStringLiteral("--database is required\n%1").arg(usage()));
    if (!o.host.isLoopback() && o.token.isEmpty())
        return fail(
            QStringLiteral("refusing to listen on %1 without a token: anyone on the network "
                           "could read and change the data. Pass --token or set "
                           "CIAP_SERVER_TOKEN, or listen on 127.0.0.1.")
                .arg(o.hostText));
    return o;
}

} // namespace ciap::server
