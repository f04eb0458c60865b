/*
 * Judges whether the settings can start a retrieval, turns that judgement into words, and warns
 * when a password would reach a plain-HTTP server that is not this machine. checkSetup and
 * clearTextPasswordNotice both read the field through parseServerField, so they agree with what a
 * run would use.
 */
#include "SetupCheck.h"

#include "ServerAddress.h"

#include <QStringList>

namespace stormtap {

SetupVerdict checkSetup(const QString &server, int port, qsizetype entryCount)
{
    SetupVerdict verdict;
    const ServerField field = parseServerField(server);
    // An if/else chain, so at most one server reason is added, and a field problem outranks the
    // others; the fetch list is judged on its own afterwards.
    if (!field.problem.isEmpty()) {
        verdict.reasons.push_back(SetupReason::ServerRefused);
        verdict.serverProblem = field.problem;
    } else if (!field.address) {
        verdict.reasons.push_back(SetupReason::NoServer);
    } else if (!field.address->port && !isPortNumber(port)) {
        verdict.reasons.push_back(SetupReason::PortOutOfRange);
    }
    if (entryCount == 0)
        verdict.reasons.push_back(SetupReason::EmptyFetchList);
    return verdict;
}

SetupVerdict unsavedSetup() { return SetupVerdict{{SetupReason::NoSettingsSaved}, {}}; }

QString setupVerdictText(const SetupVerdict &verdict)
{
    QStringList words;
    for (const SetupReason reason : verdict.reasons) {
        switch (reason) {
        case SetupReason::NoSettingsSaved: words << QStringLiteral("no settings have been saved"); break;
        // serverProblem is already a full message from parseServerField.
        case SetupReason::ServerRefused: words << verdict.serverProblem; break;
        case SetupReason::NoServer: words << QStringLiteral("no WWW server is set"); break;
        case SetupReason::PortOutOfRange:
            words << QStringLiteral("the port is not a number from %1 to %2").arg(LowestPort).arg(HighestPort);
            break;
        case SetupReason::EmptyFetchList: words << QStringLiteral("the fetch list is empty"); break;
        }
    }
    // For example "no WWW server is set and the fetch list is empty".
    return words.join(QStringLiteral(" and "));
}

namespace {

// This machine itself: nothing sent there crosses a network.
bool isLoopback(QString host)
{
    // Brackets are removed only as a pair, so "[::1]" is compared as "::1".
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
        // toInt fails on an empty or non-numeric part, and the length test refuses padded parts
        // such as "0001".
        if (!number || value < 0 || value > 255 || part.size() > 3)
            return false;
    }
    return true;
}

} // namespace

QString clearTextPasswordNotice(const QString &server, const QString &password)
{
    const ServerField field = parseServerField(server);
    // No notice without a password, for an unusable field, for https, or for a loopback host.
    if (password.isEmpty() || !field.address || field.address->secure || isLoopback(field.address->host))
        return {};
    return QStringLiteral("The password is sent to %1 unencrypted: anyone on the network between can read it.\n"
                          "It has been saved all the same. If the server offers HTTPS, type https:// in front "
                          "of its name to keep the password private.")
        .arg(field.address->host);
}

} // namespace stormtap
