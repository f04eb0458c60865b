#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace stormtap {

// What keeps a setup from fetching anything; several may hold at once.
enum class SetupReason {
    NoSettingsSaved, // the window has no GLAVEN.CFG yet
    ServerRefused,   // the server field is no server (the verdict's serverProblem says why)
    NoServer,
    PortOutOfRange,
    EmptyFetchList,
};

// Whether a retrieval has something to do, and if not, why. Save warns with
// it, Retrieve and stormtap-fetch refuse to start a run of empty rounds.
struct SetupVerdict {
    std::vector<SetupReason> reasons; // in the order they are told
    QString serverProblem;            // the server field's problem, with ServerRefused
    bool usable() const { return reasons.empty(); }
};

// The verdict on a server field, a Port setting and a fetch list of
// `entryCount` entries.
SetupVerdict checkSetup(const QString &server, int port, qsizetype entryCount);

// The verdict while no settings have been saved.
SetupVerdict unsavedSetup();

// The words both programs show: "no WWW server is set" (or what is wrong with
// the server field), "the port is not a number from 1 to 65535", "the fetch
// list is empty", joined by "and"; empty for a usable setup.
QString setupVerdictText(const SetupVerdict &verdict);

// The notice Save gives when a password would cross the network unencrypted (a
// plain-HTTP server other than this machine's loopback addresses, 127.0.0.0/8,
// ::1 and localhost, and a password), or an empty text.
QString clearTextPasswordNotice(const QString &server, const QString &password);

} // namespace stormtap
