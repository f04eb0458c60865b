#include "TemporaryImageFiles.h"

#include "SequentialRotation.h"
#include "pictures/PictureNames.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stormtap {

namespace {

const QLatin1String Start(OwnHiddenNameStart);
const QLatin1String End(".tmp");
constexpr int RandomDigits = 16;

// A writer creates its file and locks it right after; an empty file is given
// this long before it counts as left over.
constexpr time_t EmptyFileGraceSeconds = 60;

bool isLowerHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// Closes the descriptor on every way out.
struct Descriptor {
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd;
};

bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes `name` when it is a regular file that nobody holds.
void removeIfLeftOver(int directoryFd, const char *name)
{
    const Descriptor file(::openat(directoryFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (file.fd < 0 || ::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        return;
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0)
        return; // its writer is alive
    if (opened.st_size == 0 && std::time(nullptr) - opened.st_mtime < EmptyFileGraceSeconds)
        return;
    // The name must still be the file that was locked.
    struct stat named {};
    if (::fstatat(directoryFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named))
        ::unlinkat(directoryFd, name, 0);
}

} // namespace

bool isTemporaryImageFileName(const QString &name)
{
    if (name.size() != Start.size() + RandomDigits + End.size() || !name.startsWith(Start) || !name.endsWith(End))
        return false;
    for (int i = 0; i < RandomDigits; ++i) {
        if (!isLowerHexDigit(name.at(Start.size() + i)))
            return false;
    }
    return true;
}

int createTemporaryImageFile(const QString &directory, QByteArray *path)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        *path = QFile::encodeName(
            directory + Start +
            QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), RandomDigits, 16, QLatin1Char('0')) +
            End);
        // 0666 less the umask, as for any file the program creates.
        const int fd = ::open(path->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        // Waits only while a tidying process looks at the new, empty file. Where
        // the file system has no locks, nobody can lock it to remove it either.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        return fd;
    }
    return -1;
}

void removeLeftoverTemporaryFiles(const QString &directory)
{
    const int directoryFd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0)
        return;
    DIR *listing = ::fdopendir(directoryFd);
    if (!listing) {
        ::close(directoryFd);
        return;
    }
    QStringList pending;
    while (const dirent *entry = ::readdir(listing)) {
        // Both kinds of name start so; the other files of a large folder are
        // passed over without being decoded.
        if (std::strncmp(entry->d_name, OwnHiddenNameStart, sizeof OwnHiddenNameStart - 1) != 0)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (isTemporaryImageFileName(name))
            removeIfLeftOver(directoryFd, entry->d_name);
        else if (const QString prefix = prefixOfPendingPicture(name); !prefix.isEmpty())
            pending << prefix;
    }
    ::closedir(listing); // closes directoryFd too
    // After the listing: finishing renames files of the directory.
    for (const QString &prefix : pending)
        finishInterruptedRotation(directory, prefix);
}

} // namespace stormtap
