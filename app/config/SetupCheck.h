#pragma once

#include <QString>
#include <QtGlobal>

namespace stormtap {

// What keeps a setup from fetching anything, in the words both programs show:
// "no WWW server is set" (or what is wrong with the server field), "the port is
// not a number from 1 to 65535", "the fetch list is empty", joined by "and"; or
// an empty text when a retrieval has something to do. Save warns with it,
// Retrieve and stormtap-fetch refuse to start a run of empty rounds.
QString nothingToFetchReason(const QString &server, int port, qsizetype entryCount);

// The notice Save gives when a password would cross the network unencrypted (a
// plain-HTTP server other than this machine's loopback addresses, 127.0.0.0/8,
// ::1 and localhost, and a password), or an empty text.
QString clearTextPasswordNotice(const QString &server, const QString &password);

} // namespace stormtap
