#pragma once

#include "state/State.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace stormtap {

// The settings beyond the design (the formats, the archive's retention) live in
// a file of their own beside GLAVEN.CFG, so that GLAVEN.CFG keeps its designed
// lines byte for byte and an older reader of it is not disturbed. One such file
// per GLAVEN.CFG: Stormtap and stormtap-fetch both read it with GLAVEN.CFG.
//
// The file holds one "Name=Value" line each, ended by CR LF:
//     AcceptGif89aAndPng=0      1: GIF89a and PNG pictures are stored too
//     KeepDays=0                archive naming: the days kept; 0 keeps all
// A missing file or a missing line gives the designed default.

// The most days a user can ask to keep: a hundred years.
constexpr int MostKeepDays = 36500;

// The file beside the configuration file at `configPath`: GLAVEN.CFG gives
// GLAVEN-MORE.CFG.
QString moreSettingsPath(const QString &configPath);

// The days kept as typed: a whole number from 0 to MostKeepDays, blanks around
// it allowed (an empty text keeps all); none for anything else.
std::optional<int> parseKeepDays(const QString &text);

struct LoadedMoreSettings {
    MoreSettings settings;
    QString problem; // empty when read (or missing)
    bool ok() const { return problem.isEmpty(); }
};

// Reads the file's bytes. Unknown names are passed over, so that a later
// version's file still reads; a known name with a value out of range is a
// problem, named without the file's path.
LoadedMoreSettings parseMoreSettings(const QByteArray &bytes);

// Reads the file at `path`; a missing file gives the defaults.
LoadedMoreSettings loadMoreSettings(const QString &path);

QByteArray moreSettingsBytes(const MoreSettings &settings);

// Replaces the file at `path` as safely as GLAVEN.CFG is. Nothing is written
// while the file is missing and the settings are the defaults: a designed
// setup gets no second file. An empty text, or what went wrong, naming the path.
QString writeMoreSettings(const QString &path, const MoreSettings &settings);

} // namespace stormtap
