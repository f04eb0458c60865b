#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace stormtap {

// A path as the system calls take it: in the encoding Qt gives file names, so
// that a name read from a directory reaches the same file.
inline QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

} // namespace stormtap
