// Takes over, in a test program, the calls that change what is on the disk
// (unlink, rename, fsync, syncfs) inside one directory, so that the program dies (as a
// kill -9 would end it) just before the Nth of them:
//
//   STORMTAP_DIE_IN=<directory ending in />  STORMTAP_DIE_BEFORE=<N, 0: never>
//
// With STORMTAP_SLOW_SYNC_MS=<ms> each syncfs of the directory (the
// pictures' sync) takes that much longer, as on a slow disk.
//
// With STORMTAP_PRINT_CALLS=1 each such call is printed first, one line each,
// so a test sees the order of renames and syncs too; a synced file of up to
// 4 KiB is printed with it, on the same line after a tab, its line breaks
// left out.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <string>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

struct Watch {
    Watch()
    {
        if (const char *named = std::getenv("STORMTAP_DIE_IN"))
            directory = named;
        if (const char *number = std::getenv("STORMTAP_DIE_BEFORE"))
            dieBefore = std::atol(number);
        print = std::getenv("STORMTAP_PRINT_CALLS") != nullptr;
        if (const char *slow = std::getenv("STORMTAP_SLOW_SYNC_MS"))
            slowSyncMs = std::atol(slow);
    }

    std::string directory;
    long dieBefore = 0;
    bool print = false;
    long slowSyncMs = 0;
    std::atomic<long> calls{0}; // the flushing thread's calls count too
};

Watch &watch()
{
    static Watch w;
    return w;
}

bool inDirectory(const std::string &path)
{
    const std::string &directory = watch().directory;
    return !directory.empty() && path.compare(0, directory.size(), directory) == 0;
}

std::string name(const std::string &path) { return inDirectory(path) ? path.substr(watch().directory.size()) : path; }

void reached(const std::string &line, bool counted)
{
    if (!counted)
        return;
    Watch &w = watch();
    if (++w.calls == w.dieBefore)
        _exit(86);
    if (w.print) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
}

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

// What a small synced file holds, on one line; empty for anything else.
std::string contentOf(int fd)
{
    char bytes[4096];
    const ssize_t length = pread(fd, bytes, sizeof bytes, 0);
    if (length <= 0 || length == ssize_t(sizeof bytes))
        return std::string();
    std::string line;
    for (ssize_t i = 0; i < length; ++i) {
        if (bytes[i] != '\n')
            line += bytes[i];
    }
    return "\t" + line;
}

// The watched directory itself.
bool isDirectory(int fd)
{
    char target[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 && !watch().directory.empty() && std::string(target, size_t(length)) + "/" == watch().directory;
}

void reachedSync(const char *call, int fd)
{
    char target[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length > 0) {
        const std::string path(target, size_t(length));
        // The directory itself, named without its separator.
        const bool isDirectory = !watch().directory.empty() && path + "/" == watch().directory;
        const std::string content = watch().print && !isDirectory ? contentOf(fd) : std::string();
        reached(std::string(call) + " " + (isDirectory ? std::string(".") : name(path)) + content,
                isDirectory || inDirectory(path));
    }
}

int fsync(int fd)
{
    reachedSync("fsync", fd);
    return int(syscall(SYS_fsync, fd));
}

int syncfs(int fd)
{
    reachedSync("syncfs", fd);
    if (watch().slowSyncMs > 0 && isDirectory(fd)) {
        const timespec pause{watch().slowSyncMs / 1000, (watch().slowSyncMs % 1000) * 1000000};
        nanosleep(&pause, nullptr);
    }
    return int(syscall(SYS_syncfs, fd));
}

} // extern "C"
