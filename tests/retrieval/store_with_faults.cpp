// storeImageFile in a process that dies on request: before the Nth call that
// changes what is on the disk (unlink, rename, fsync), as a kill -9 at that
// moment would leave it. Each such call is printed first, one line each, so a
// test sees the order of renames and syncs too.
//
//   store_with_faults DIRECTORY NAME PREFIX ROTATE(0|1) CONTENT DIE-BEFORE(0: never)
//
// The calls are taken over here, in this test program only.

#include "retrieval/ImageFiles.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::string watched; // the image directory: calls elsewhere are not counted
long dieBefore = 0;
long calls = 0;

std::string name(const char *path)
{
    const std::string text(path);
    return text.compare(0, watched.size(), watched) == 0 ? text.substr(watched.size()) : text;
}

// Counts a call in the image directory; dies before the chosen one.
void reached(const std::string &line, bool inDirectory)
{
    if (!inDirectory)
        return;
    if (++calls == dieBefore)
        _exit(86);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

bool inDirectory(const char *path) { return std::strncmp(path, watched.c_str(), watched.size()) == 0; }

} // namespace

extern "C" {

int rename(const char *from, const char *to)
{
    reached("rename " + name(from) + " " + name(to), inDirectory(to));
    return int(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

int renameat2(int fromDirectory, const char *from, int toDirectory, const char *to, unsigned int flags)
{
    reached("rename " + name(from) + " " + name(to), inDirectory(to));
    return int(syscall(SYS_renameat2, fromDirectory, from, toDirectory, to, flags));
}

int unlink(const char *path)
{
    reached("unlink " + name(path), inDirectory(path));
    return int(syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

int fsync(int fd)
{
    char path[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    if (length > 0) {
        path[length] = '\0';
        std::string text(path);
        // The directory itself, named without its separator.
        const bool isDirectory = text + "/" == watched;
        reached("fsync " + (isDirectory ? std::string(".") : name(path)), isDirectory || inDirectory(path));
    }
    return int(syscall(SYS_fsync, fd));
}

} // extern "C"

int main(int argc, char *argv[])
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s DIRECTORY NAME PREFIX ROTATE CONTENT DIE-BEFORE\n", argv[0]);
        return 2;
    }
    watched = argv[1];
    dieBefore = std::atol(argv[6]);
    const QString problem = stormtap::storeImageFile(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                                                     QString::fromLocal8Bit(argv[3]), std::strcmp(argv[4], "1") == 0,
                                                     QByteArray(argv[5]));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    return 0;
}
