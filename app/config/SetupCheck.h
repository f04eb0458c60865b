#pragma once

#include <QString>
#include <QtGlobal>

namespace stormtap {

// What keeps a setup from fetching anything: "no WWW server is set", "the fetch
// list is empty", both joined by "and", a server field that names no host; or an
// empty text when a retrieval has something to do. Save warns with it, Retrieve
// refuses to start a run of empty rounds.
QString nothingToFetchReason(const QString &server, qsizetype entryCount);

// The notice Save gives when a password would cross the network unencrypted (a
// plain-HTTP server and a password), or an empty text.
QString clearTextPasswordNotice(const QString &server, const QString &password);

} // namespace stormtap
