#pragma once

#include <QString>
#include <QStringList>

namespace stormtap {

// The folders of installed programs, whose program directories are never
// written, even by root: /usr (the package, /usr/local) and /opt.
QStringList systemPrefixes();

// Whether `directory`, links followed, is one of `prefixes` or lies below one.
bool inSystemPrefix(const QString &directory, const QStringList &prefixes);

// Whether GLAVEN.CFG is kept beside the program: in a program directory the user
// can write to that lies in no system prefix (the build folder, a portable copy,
// a per-user install).
bool settingsBesideProgram(const QString &programDirectory, const QStringList &prefixes = systemPrefixes());

// Where GLAVEN.CFG lives: beside the program when settingsBesideProgram says so;
// otherwise in the user's configuration folder (~/.config/stormtap/), as after
// an install to a system prefix, so that removing the package leaves nothing.
// Stormtap, its viewer and its fetcher all ask here.
QString configFilePath(const QString &programDirectory, const QStringList &prefixes = systemPrefixes());

// The same rule with the answers given: for tests, which run as root here.
QString configFilePath(const QString &programDirectory, bool programDirectoryWritable,
                       const QString &userConfigDirectory);

// The per-user folder the rule falls back to.
QString userConfigDirectory();

// Makes the folder that is to hold the file at `configPath` when it is missing,
// as the per-user folder is before the first Save. Returns an empty text, or
// what went wrong, naming the file.
QString makeConfigDirectory(const QString &configPath);

} // namespace stormtap
