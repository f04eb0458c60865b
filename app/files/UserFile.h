#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFile;

namespace stormtap {

// The most a user's text file may hold: far more than any SITES.DAT or
// GLAVEN.CFG, far less than would exhaust memory.
constexpr qint64 MaxUserFileBytes = qint64(16) * 1024 * 1024;

// What kept a file from being read, for a caller that says it in words of its own.
enum class UserFileRefusal {
    None,
    Absent,     // nothing behind the name: no file, or a link to none
    NotRegular, // a directory, a FIFO, a device or a socket
    TooLarge,   // more than the most asked for
    Failed,     // the system refused; `problem` says why
};

struct UserFile {
    bool missing = false; // no file (nor link) of that name
    UserFileRefusal refusal = UserFileRefusal::None;
    qint64 size = 0; // as the file was found, read or too large
    QByteArray bytes;
    QString problem; // why it cannot be read, without the path; empty when read
};

// Reads a file that the user may have replaced by anything. Only a regular file
// (or a link to one) of at most `maxBytes` is read; a FIFO, a device or a
// directory is refused without being read, so nothing here blocks or grows.
UserFile readUserFile(const QString &path, qint64 maxBytes = MaxUserFileBytes);

// Reads an open file whose size was just looked at (`knownSize`): that much and
// one byte more, which tells a file that grew meanwhile, then the rest of a
// grown file, never more than `limit` bytes in all. One read asking for the
// limit at once would set aside that much memory, whatever the file holds.
QByteArray readUpTo(QFile &file, qint64 knownSize, qint64 limit);

// Why a file may not be replaced by one the program writes: what stands there
// (after links) is a directory, a FIFO, a device or a socket. Empty for a
// regular file or none.
QString specialFileProblem(const QString &path);

} // namespace stormtap
