#include "SetupCheck.h"

#include "ServerAddress.h"

#include <QStringList>

namespace stormtap {

QString nothingToFetchReason(const QString &server, int port, qsizetype entryCount)
{
    const ServerField field = parseServerField(server);
    QStringList reasons;
    if (!field.problem.isEmpty())
        reasons << field.problem;
    else if (!field.address)
        reasons << QStringLiteral("no WWW server is set");
    else if (!field.address->port && !isPortNumber(port))
        reasons << QStringLiteral("the port is not a number from %1 to %2").arg(LowestPort).arg(HighestPort);
    if (entryCount == 0)
        reasons << QStringLiteral("the fetch list is empty");
    return reasons.join(QStringLiteral(" and "));
}

namespace {

// This machine itself: nothing sent there crosses a network.
bool isLoopback(QString host)
{
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts[0] != QLatin1String("127"))
        return false;
    for (const QString &part : parts) {
        bool number = false;
        const int value = part.toInt(&number);
        if (!number || value < 0 || value > 255 || part.size() > 3)
            return false;
    }
    return true;
}

} // namespace

QString clearTextPasswordNotice(const QString &server, const QString &password)
{
    const ServerField field = parseServerField(server);
    if (password.isEmpty() || !field.address || field.address->secure || isLoopback(field.address->host))
        return {};
    return QStringLiteral("The password is sent to %1 unencrypted: anyone on the network between can read it.\n"
                          "It has been saved all the same. If the server offers HTTPS, type https:// in front "
                          "of its name to keep the password private.")
        .arg(field.address->host);
}

} // namespace stormtap
