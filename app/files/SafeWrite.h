#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

class QIODevice;

namespace stormtap {

// The one way the programs replace a file: the new content goes to a temporary
// file beside it, unbuffered so that a full disk fails the write itself (a
// buffered QSaveFile can commit an empty file after its flush failed), is
// synced, and only then takes the file's name; the directory is synced after,
// so that the new name survives a power cut too. Whatever fails, the earlier
// file stays as it was.
//
// Each returns the system's reason when the file could not be replaced (without
// the path: the caller says which file), or an empty text.
QString writeFileSafely(const QString &path, const QByteArray &bytes);
QString writeFileSafely(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions);
// For encoders that write through a device: `write` returns false when it
// failed; the device's own error text is the reason then.
QString writeFileSafely(const QString &path, const std::function<bool(QIODevice &)> &write);

// Syncs the directory that holds `path`, so that a name just given there
// survives a power cut. The system's reason when it could not, else empty.
QString syncDirectoryOf(const QString &path);

} // namespace stormtap
