#include "SequentialRotation.h"

#include "files/NativePath.h"
#include "files/SafeWrite.h"
#include "files/SystemReason.h"
#include "pictures/PictureNames.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stormtap {

namespace {

const QLatin1String PendingStart(OwnHiddenNameStart);
const QLatin1String PendingEnd(".next");

const QString Extensions[] = {PictureSuffix, PngSuffix};

bool exists(const QString &path)
{
    struct stat status {};
    return ::lstat(nativePath(path).constData(), &status) == 0;
}

// A slot holds the picture of a number in either format.
bool slotTaken(const QString &directory, const QString &prefix, qint16 number)
{
    for (const QString &extension : Extensions) {
        if (exists(directory + sequentialName(prefix, number, extension)))
            return true;
    }
    return false;
}

// Moves `from` to `to` unless `to` is there: what a step of an interrupted
// rotation finds done is never done twice. Missing `from` is no failure.
bool moveIfFree(const QString &from, const QString &to)
{
    if (::renameat2(AT_FDCWD, nativePath(from).constData(), AT_FDCWD, nativePath(to).constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the flag: the target was checked just before.
        if (exists(to)) {
            errno = EEXIST;
            return false;
        }
        if (std::rename(nativePath(from).constData(), nativePath(to).constData()) == 0)
            return true;
    }
    return errno == ENOENT;
}

// Which files of the prefix's nine slots are there, in either format: a
// rotation then moves only those (a collection without PNG pictures never
// tries the .png names).
struct SlotFiles {
    bool files[LastSequentialNumber + 1][2] = {};

    SlotFiles(const QString &directory, const QString &prefix, int firstSlot)
    {
        for (int number = firstSlot; number <= LastSequentialNumber; ++number) {
            for (int format = 0; format < 2; ++format)
                files[number][format] = exists(directory + sequentialName(prefix, qint16(number), Extensions[format]));
        }
    }
};

// The steps of the rotation from `firstStep` on: step 1 deletes file 1, step i
// (2..9) moves file i to i - 1.
QString rotateFrom(const QString &directory, const QString &prefix, int firstStep)
{
    const SlotFiles present(directory, prefix, qMax(1, firstStep));
    if (firstStep <= 1) {
        for (int format = 0; format < 2; ++format) {
            if (!present.files[1][format])
                continue;
            const QString first = sequentialName(prefix, 1, Extensions[format]);
            if (::unlink(nativePath(directory + first).constData()) != 0 && errno != ENOENT)
                return QStringLiteral("cannot delete %1: %2").arg(first, systemReason(errno));
        }
    }
    for (qint16 i = qint16(qMax(2, firstStep)); i <= LastSequentialNumber; ++i) {
        for (int format = 0; format < 2; ++format) {
            if (!present.files[i][format])
                continue;
            const QString from = sequentialName(prefix, i, Extensions[format]);
            if (!moveIfFree(directory + from, directory + sequentialName(prefix, qint16(i - 1), Extensions[format])))
                return QStringLiteral("cannot rename %1: %2").arg(from, systemReason(errno));
        }
    }
    return QString();
}

} // namespace

QString pendingPictureName(const QString &prefix, const QString &extension)
{
    return PendingStart + prefix + PendingEnd + (extension == PngSuffix ? PngSuffix : QString());
}

QString prefixOfPendingPicture(const QString &name)
{
    const QString end = name.endsWith(PendingEnd + PngSuffix) ? PendingEnd + PngSuffix : QString(PendingEnd);
    if (!name.startsWith(PendingStart) || !name.endsWith(end))
        return QString();
    const QString prefix = name.mid(PendingStart.size(), name.size() - PendingStart.size() - end.size());
    return prefix.size() <= PrefixLength ? prefix : QString();
}

QString rotateSequentialFiles(const QString &directory, const QString &prefix)
{
    return rotateFrom(directory, prefix, 1);
}

namespace {

QString finishPending(const QString &directory, const QString &prefix, const QString &extension)
{
    const QString pendingName = pendingPictureName(prefix, extension);
    const QString pending = directory + pendingName;
    const int fd = ::open(nativePath(pending).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString(); // nothing pending (or not ours to finish)
    struct stat status {};
    // A live writer holds its pending picture locked until it is file 9.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return QString();
    }
    // Every slot full: the rotation had not begun. Else the highest empty slot
    // is the last step done; file 9 empty means the rotation is complete.
    int done = 0;
    for (int i = LastSequentialNumber; i >= 1 && done == 0; --i) {
        if (!slotTaken(directory, prefix, qint16(i)))
            done = i;
    }
    const QString newest = sequentialName(prefix, LastSequentialNumber, extension);
    QString problem = rotateFrom(directory, prefix, done + 1);
    if (problem.isEmpty() &&
        std::rename(nativePath(pending).constData(), nativePath(directory + newest).constData()) != 0)
        problem = QStringLiteral("cannot rename %1: %2").arg(pendingName, systemReason(errno));
    ::close(fd);
    if (problem.isEmpty()) {
        const QString reason = syncDirectoryOf(pending);
        if (!reason.isEmpty())
            problem = QStringLiteral("cannot write %1: %2").arg(newest, reason);
    }
    return problem;
}

} // namespace

QString finishInterruptedRotation(const QString &directory, const QString &prefix)
{
    for (const QString &extension : Extensions) {
        const QString problem = finishPending(directory, prefix, extension);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

} // namespace stormtap
