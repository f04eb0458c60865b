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
    else if (!field.address->port && (port < 1 || port > 65535))
        reasons << QStringLiteral("the port is not a number from 1 to 65535");
    if (entryCount == 0)
        reasons << QStringLiteral("the fetch list is empty");
    return reasons.join(QStringLiteral(" and "));
}

QString clearTextPasswordNotice(const QString &server, const QString &password)
{
    const ServerField field = parseServerField(server);
    if (password.isEmpty() || !field.address || field.address->secure)
        return {};
    return QStringLiteral("The password is sent to %1 unencrypted: anyone on the network between can read it.\n"
                          "It has been saved all the same. If the server offers HTTPS, type https:// in front "
                          "of its name to keep the password private.")
        .arg(field.address->host);
}

} // namespace stormtap
