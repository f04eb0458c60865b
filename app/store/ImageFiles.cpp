#include "ImageFiles.h"

#include "PictureBytes.h"
#include "SequentialRotation.h"
#include "pictures/ImagePathSafety.h"

#include "files/NativePath.h"
#include "files/SafeWrite.h"
#include "files/SystemReason.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stormtap {

QString unsafePathReason(const QString &imagePath)
{
    if (!isSafeImagePath(imagePath))
        return QStringLiteral("unsafe image path");
    if (!isSafeFileName(filePrefix(imagePath)))
        return QStringLiteral("unsafe file name");
    return QString();
}

QString removeOtherFormatTwin(const QString &directory, const QString &name)
{
    const QString twin = otherExtensionName(name);
    if (twin.isEmpty() || ::unlink(nativePath(directory + twin).constData()) == 0 || errno == ENOENT)
        return QString();
    return QStringLiteral("cannot delete %1: %2").arg(twin, systemReason(errno));
}

QString storeImageFile(const QString &directory, const QString &name, const QString &prefix, bool rotate,
                       const QByteArray &bytes, const QDateTime &modified, PictureSync *later)
{
    const auto cannotWrite = [&](int systemError) {
        return QStringLiteral("cannot write %1: %2").arg(name, systemReason(systemError));
    };
    // A store of this prefix that a kill interrupted is finished first, so that
    // this one finds the files as a whole store left them.
    const QString unfinished = finishInterruptedRotation(directory, prefix);
    if (!unfinished.isEmpty())
        return unfinished;
    // The picture a store that was cut short after its rename (before the run
    // could note it) already made the newest: it does not take a second slot.
    if (rotate && holdsPictureBytes(directory + name, bytes))
        return QString();

    TemporaryPicture picture = writeTemporaryPicture(directory, bytes, modified, later == nullptr);
    if (!picture.ok())
        return cannotWrite(picture.error);
    const QByteArray temporary = picture.path;
    QByteArray current = temporary;
    const auto removeTemporary = [&] {
        picture.path = current;
        picture.release(true);
    };
    if (rotate) {
        // From here on a kill leaves the picture pending: the next store of the
        // prefix ends the rotation from where it stopped (SequentialRotation.h).
        const QByteArray pending = nativePath(directory + pendingPictureName(prefix, pictureExtension(name)));
        if (std::rename(temporary.constData(), pending.constData()) != 0) {
            const int reason = errno;
            removeTemporary();
            return cannotWrite(reason);
        }
        current = pending;
        const QString problem = rotateSequentialFiles(directory, prefix);
        if (!problem.isEmpty()) {
            removeTemporary();
            return problem;
        }
    }
    // A rename replaces the name itself: a link there is replaced, not followed.
    if (std::rename(current.constData(), nativePath(directory + name).constData()) != 0) {
        const int reason = errno;
        removeTemporary();
        return cannotWrite(reason);
    }
    picture.release(false);
    if (later) {
        later->add(nativePath(directory));
        return QString();
    }
    // The new name survives a power cut only once its directory is on the disk.
    const QString reason = syncDirectoryOf(directory + name);
    return reason.isEmpty() ? QString() : QStringLiteral("cannot write %1: %2").arg(name, reason);
}

} // namespace stormtap
