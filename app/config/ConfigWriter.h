#pragma once

#include "ServerAddress.h"
#include "state/State.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace stormtap {

// The texts of the Setup page that Save writes as they stand in their fields.
struct ConfigFields {
    QString server;         // txtConfigSetup(0)
    QString port;           // txtConfigSetup(5)
    QString userName;       // txtConfigSetup(1)
    QString password;       // txtConfigSetup(2)
    QString imageDirectory; // txtConfigSetup(6)
};

// The entries Save writes: one for each chosen product, and the entries that
// name no known site.
qsizetype savedEntryCount(const State &state);

// A number as the file and the Setup page show it: plain decimal, a full stop
// before any fraction, never an exponent, and as few digits as read back exactly.
QString decimalText(double value);

// What keeps the fields from being saved (a port that is not one, a text the
// file's Latin-1 code page cannot hold), or an empty text.
QString fieldsProblem(const ConfigFields &fields);

// What keeps the server field from being saved (a path, a blank, a character
// no host name has), saying what to type; or an empty text, for an empty field too.
QString serverProblem(const ConfigFields &fields);

// The port Save writes and a fetch uses: a port in the server field wins over
// the Port field, and an https server on port 80 is asked on 443. None when the
// Port field holds no port.
std::optional<int> savedPort(const ConfigFields &fields);

// The bytes of GLAVEN.CFG: the header from the fields (the server without blanks
// around it, a trailing "/" or a leading "http://"; "https://" and a port stay)
// and the settings, then one entry for every chosen product, in catalogue order
// and product order, then the entries that name no catalogue site, as they were
// read. Every text is quoted, a quote inside doubled, so it reads back exactly
// as typed.
QByteArray configBytes(const ConfigFields &fields, int port, const State &state);

// Checks the fields (the server field included) and the number of entries (no
// more than a read takes back) and replaces the file at `path` in one step,
// readable by its owner only (it holds a password). Returns an empty text, or
// what went wrong, naming the path; the file is then as it was.
QString writeConfig(const QString &path, const ConfigFields &fields, const State &state);

} // namespace stormtap
