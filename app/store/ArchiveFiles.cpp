/*
 * Stores and finds archive pictures, where a picture never overwrites a file. storeArchivePicture
 * writes the bytes to a temporary file, then walks the name's numbered forms in order, trying a
 * rename that refuses to replace, until one succeeds or a file with the same bytes turns up.
 * archivedCopyOf runs the same walk without writing, so a repeat is known beforehand, and
 * newestArchivePicture scans the folder for the prefix's newest name. Each store syncs its
 * directory at once or leaves it to a PictureSync batch.
 */
#include "ArchiveFiles.h"

#include "ImageFiles.h"
#include "PictureBytes.h"
#include "PictureSync.h"
#include "files/NativePath.h"
#include "files/SafeWrite.h"
#include "files/SystemReason.h"
#include "pictures/PictureNames.h"

#include <QDir>

#include <optional>

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stormtap {

namespace {

// Gives the temporary file the name `target` unless something is there: 0, or
// EEXIST when taken, or another errno.
int renameWithoutReplacing(const QByteArray &temporary, const QByteArray &target)
{
    // RENAME_NOREPLACE makes a taken target fail with EEXIST; EINVAL or ENOSYS mean the flag is
    // not supported there, and any other errno is returned as it is.
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without that rename: a hard link never replaces either.
    if (::link(temporary.constData(), target.constData()) != 0)
        return errno;
    ::unlink(temporary.constData());
    return 0;
}

} // namespace

QString newestArchivePicture(const QString &directory, const QString &prefix)
{
    const QStringList names = QDir(directory).entryList({prefix + QStringLiteral("_*")}, QDir::Files | QDir::System);
    std::optional<ArchivePicture> newest;
    for (const QString &name : names) {
        const ArchivePicture picture{name, readArchiveName(prefix, name), pictureExtension(name) == PngSuffix};
        // Names that do not read as archive names of the prefix are skipped.
        if (picture.reading.ok() && (!newest || picture.isNewerThan(*newest)))
            newest = picture;
    }
    return newest ? newest->name : QString();
}

QString archivedCopyOf(const QString &directory, const QString &name, const QByteArray &bytes)
{
    for (int number = 1; number <= MostArchiveNumbers; ++number) {
        const QString candidate = numberedArchiveName(name, number);
        if (holdsPictureBytes(directory + candidate, bytes))
            return candidate;
        // lstat sees even a dangling link, so only a name nothing occupies ends the walk; a name
        // holding other bytes moves on to the next number.
        struct stat status {};
        if (::lstat(nativePath(directory + candidate).constData(), &status) != 0)
            break; // the numbered names are taken in order: none further on
    }
    return QString();
}

StoreResult storeArchivePicture(const QString &directory, const QString &name, const QByteArray &bytes,
                                const QDateTime &modified, PictureSync *later)
{
    StoreResult result;
    const auto cannotWrite = [&](int systemError) {
        result.problem = QStringLiteral("cannot write %1: %2").arg(name, systemReason(systemError));
        return result;
    };
    TemporaryPicture picture = writeTemporaryPicture(directory, bytes, modified, later == nullptr);
    if (!picture.ok())
        return cannotWrite(picture.error);
    const QByteArray temporary = picture.path;
    // letGo(true) deletes the temporary; letGo(false) keeps the file, which is now the stored
    // picture.
    const auto letGo = [&](bool remove) { picture.release(remove); };
    for (int number = 1; number <= MostArchiveNumbers; ++number) {
        const QString candidate = numberedArchiveName(name, number);
        const QByteArray target = nativePath(directory + candidate);
        // Same bytes already under this name: the temporary is dropped and the existing name is
        // reported with repeat set.
        if (holdsPictureBytes(directory + candidate, bytes)) {
            letGo(true);
            result.name = candidate;
            result.repeat = true;
            return result;
        }
        const int error = renameWithoutReplacing(temporary, target);
        // Taken by other bytes, possibly only since the check above: for example, with numbers 1
        // and 2 taken by other pictures, the picture lands at number 3.
        if (error == EEXIST)
            continue;
        if (error != 0) {
            letGo(true);
            return cannotWrite(error);
        }
        letGo(false);
        // With a batch, the directory joins that batch's flush instead of being synced here.
        if (later)
            later->add(nativePath(directory));
        else
            syncDirectoryOf(directory + candidate); // the name survives a power cut; the picture is stored either way
        result.name = candidate;
        return result;
    }
    // All 99 numbers hold other pictures: the temporary is removed and the problem names the
    // count.
    letGo(true);
    result.problem =
        QStringLiteral("cannot store %1: %2 other pictures have its date and time").arg(name).arg(MostArchiveNumbers);
    return result;
}

} // namespace stormtap
