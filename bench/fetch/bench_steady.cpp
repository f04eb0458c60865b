// Measures stormtap-fetch in sequential naming once every entry is past its
// ninth picture, so that every store rotates nine files, in an image folder
// that already holds 100,000 other files: on tmpfs and on a real disk, one
// after the other and side by side, with --quiet and without it; against curl
// fetching as many pictures into the same folder. The server is the local
// radar server, drawing a new picture for every request. Also the cost of the
// once-a-round tidying of the image folder. See README.md.

#include "BenchFigures.h"
#include "RadarServerProcess.h"

#include "store/ImageFiles.h"
#include "store/PictureSync.h"
#include "store/SequentialRotation.h"
#include "store/TemporaryImageFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Entries = 20;
constexpr int FillRounds = 9; // the rounds that fill slots 1 to 9
constexpr int SteadyRounds = 10;
constexpr int OtherFiles = 100000;
constexpr int Connections = 6;

QString sitePath(int i) { return QStringLiteral("KB%1").arg(i, 2, 10, QLatin1Char('0')); }
// The served picture of a site: its path and a product suffix; its first
// seven characters, the file prefix, differ from site to site.
QString imagePath(int i) { return sitePath(i) + QStringLiteral("anbv.gif"); }
QString filePrefix(int i) { return imagePath(i).left(7); }

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An image folder with 100,000 files that are none of the fetcher's.
bool fillWithOthers(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < OtherFiles; ++i) {
        const QByteArray name =
            QFile::encodeName(folder + QStringLiteral("/other-%1.dat").arg(i, 6, 10, QLatin1Char('0')));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

// Takes the pictures of the last run out of the folder, the others stay.
void removePictures(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name :
         dir.entryList({"KB*", "curl-*", ".stormtap-*"}, QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

class Steady {
public:
    bool setUp();
    ~Steady()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    struct Run {
        QString program;
        int parallel = 0;
        bool quiet = true;
    };
    // Processor time of one stormtap-fetch run of `rounds` rounds of every entry.
    double fetchCpu(const QString &images, const Run &run, int rounds);
    // Processor time of one curl process fetching `rounds` pictures of every entry.
    double curlCpu(const QString &images, int parallel, int rounds);

    QString root() const { return m_dir.path(); }
    QString error;

private:
    QString url(int i) const
    {
        return QStringLiteral("http://127.0.0.1:%1/graphics/nexrad/%2").arg(m_port).arg(imagePath(i));
    }
    QByteArray control(const QString &command);
    // Every request of the run was answered with a new picture.
    bool servedNew(int expected, const char *who);

    QTemporaryDir m_dir{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/bench_steady-XXXXXX")
                                                                  : QDir::tempPath() + "/bench_steady-XXXXXX"};
    QProcess m_server;
    quint16 m_port = 0;
    int m_runs = 0;
};

bool Steady::setUp()
{
    QByteArray sites;
    for (int i = 1; i <= Entries; ++i)
        sites += "\"" + sitePath(i).toLatin1() + " Bench " + QByteArray::number(i) + "\",\"" + sitePath(i).toLatin1() +
                 "\",1\r\n";
    const QString sitesFile = m_dir.filePath(QStringLiteral("SITES.DAT"));
    if (!writeFile(sitesFile, sites)) {
        error = QStringLiteral("cannot write ") + sitesFile;
        return false;
    }
    m_port = startRadarServer(
        m_server, QStringLiteral(RADARSERVER_PATH),
        {"--sites", sitesFile, "--user", "demo", "--password", "demo", "--new-picture-every-request", "--tcp-nodelay"});
    if (m_port == 0) {
        error = QStringLiteral("the radar server did not start");
        return false;
    }
    return true;
}

QByteArray Steady::control(const QString &command)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {"-s", QStringLiteral("http://127.0.0.1:%1/control/%2").arg(m_port).arg(command)});
    curl.waitForFinished(60000);
    return curl.readAllStandardOutput();
}

bool Steady::servedNew(int expected, const char *who)
{
    const QJsonArray requests =
        QJsonDocument::fromJson(control(QStringLiteral("stats"))).object()["requests"].toArray();
    int pictures = 0;
    for (const QJsonValue &request : requests)
        pictures += request.toObject()["status"].toInt() == 200 ? 1 : 0;
    control(QStringLiteral("reset"));
    if (pictures == expected && requests.size() == expected)
        return true;
    error = QStringLiteral("%1 was served %2 new pictures in %3 requests, not %4")
                .arg(QLatin1String(who))
                .arg(pictures)
                .arg(requests.size())
                .arg(expected);
    return false;
}

double Steady::fetchCpu(const QString &images, const Run &run, int rounds)
{
    removePictures(images);
    const QString folder = m_dir.filePath(QStringLiteral("fetch%1").arg(++m_runs));
    QDir().mkpath(folder);
    // Sequential naming (1), no wait between rounds.
    QByteArray config = "\"127.0.0.1\"\r\n" + QByteArray::number(m_port) + "\r\n\"demo\"\r\n\"demo\"\r\n0\r\n" +
                        QByteArray::number(rounds) + "\r\n1\r\n\"" + images.toLocal8Bit() + "/\"\r\n";
    for (int i = 1; i <= Entries; ++i)
        config += "\"" + imagePath(i).toLatin1() + "\"\r\n\"Bench " + QByteArray::number(i) + "\"\r\n0\r\n";
    const QString configPath = folder + QStringLiteral("/GLAVEN.CFG");
    writeFile(configPath, config);

    QStringList arguments{"--config", configPath};
    if (run.quiet)
        arguments.prepend(QStringLiteral("--quiet"));
    if (run.parallel > 0)
        arguments << QStringLiteral("--parallel=%1").arg(run.parallel);
    QProcess fetch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.filePath(QStringLiteral("state")));
    fetch.setProcessEnvironment(environment);
    // Its lines go down a pipe to a reader, as the unit's go to the journal.
    const double before = childrenCpu();
    fetch.start(run.program, arguments);
    fetch.waitForFinished(3600000);
    const double used = childrenCpu() - before;
    if (fetch.exitCode() != 0)
        error = QStringLiteral("stormtap-fetch failed: ") + QString::fromLocal8Bit(fetch.readAllStandardError());
    else if (servedNew(Entries * rounds, "stormtap-fetch")) {
        for (int i = 1; i <= Entries && error.isEmpty(); ++i) {
            for (int n = 1; n <= 9 && n <= rounds; ++n) {
                if (!QFile::exists(images + QStringLiteral("/%1%2.gif").arg(filePrefix(i)).arg(n)))
                    error = QStringLiteral("stormtap-fetch left no %1%2.gif").arg(filePrefix(i)).arg(n);
            }
        }
    }
    QDir(folder).removeRecursively();
    return used;
}

double Steady::curlCpu(const QString &images, int parallel, int rounds)
{
    removePictures(images);
    QByteArray config = "silent\nshow-error\nuser = \"demo:demo\"\n";
    if (parallel > 0)
        config += "parallel\nparallel-max = " + QByteArray::number(parallel) + "\n";
    for (int round = 1; round <= rounds; ++round) {
        for (int i = 1; i <= Entries; ++i) {
            config += "url = \"" + url(i).toLatin1() + "\"\noutput = \"" + images.toLocal8Bit() + "/curl-" +
                      sitePath(i).toLatin1() + "-" + QByteArray::number(round) + ".gif\"\n";
        }
    }
    const QString configPath = m_dir.filePath(QStringLiteral("curl%1.curlrc").arg(++m_runs));
    writeFile(configPath, config);
    QProcess curl;
    const double before = childrenCpu();
    curl.start(QStringLiteral("curl"), {"-q", "-K", configPath});
    curl.waitForFinished(3600000);
    const double used = childrenCpu() - before;
    if (curl.exitCode() != 0)
        error = QStringLiteral("curl failed: ") + QString::fromLocal8Bit(curl.readAllStandardError());
    else
        servedNew(Entries * rounds, "curl");
    QFile::remove(configPath);
    return used;
}

// Milliseconds of this thread's processor time per call of `work`.
template <typename Work> double cpuPerCall(int calls, Work work)
{
    const double before = threadCpu();
    for (int i = 0; i < calls; ++i)
        work();
    return (threadCpu() - before) / calls * 1000;
}

// A picture's bytes as a store sees them; each call another.
QByteArray pictureBytes(int i)
{
    return "GIF87a" + QByteArray(16 * 1024, char('a' + i % 26)) + QByteArray::number(i) + ";";
}

// What curl does with a picture: a new file, written, closed.
void writeNewFile(const QString &directory, int i)
{
    const QByteArray bytes = pictureBytes(i);
    const QByteArray path = QFile::encodeName(directory + QStringLiteral("plain-%1.gif").arg(i));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
            std::fprintf(stderr, "cannot write %s\n", path.constData());
        ::close(fd);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, app.arguments().value(1, QStringLiteral("3")).toInt());
    const QStringList only = app.arguments().mid(2); // parts to run (tidy, fetch); none: both
    const auto wanted = [&](const char *part) { return only.isEmpty() || only.contains(QLatin1String(part)); };

    Steady bench;
    if (!bench.setUp()) {
        std::fprintf(stderr, "%s\n", qPrintable(bench.error));
        return 1;
    }
    // The real disk: a folder beside the benchmark (the build tree).
    QTemporaryDir diskDir(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_steady-disk-XXXXXX"));
    struct Storage {
        const char *name;
        QString images;
    };
    const Storage storages[] = {{"tmpfs", bench.root() + QStringLiteral("/images")},
                                {"disk", diskDir.path() + QStringLiteral("/images")}};
    for (const Storage &storage : storages) {
        if (!fillWithOthers(storage.images)) {
            std::fprintf(stderr, "cannot make %d files in %s\n", OtherFiles, qPrintable(storage.images));
            return 1;
        }
    }
    const std::vector<FetchMode> modes = fetchModes(Connections);
    const int steadyPictures = Entries * SteadyRounds;
    const int allPictures = Entries * (FillRounds + SteadyRounds);
    std::printf("%d runs of each measure; medians, (lowest-highest) over the runs. %d entries in sequential naming, "
                "%d rounds filling files 1 to 9, then %d rounds that rotate; %d other files in the folder\n",
                runs, Entries, FillRounds, SteadyRounds, OtherFiles);
    std::fflush(stdout);
    const auto check = [&] { return noError(bench.error); };

    for (const Storage &storage : storages) {
        const QString directory = storage.images + QLatin1Char('/');
        if (wanted("tidy")) {
            // The tidying of the folder, as a round begins, on its own.
            std::vector<double> scan, finish;
            for (int run = 0; run < runs; ++run) {
                scan.push_back(cpuPerCall(10, [&] { stormtap::removeLeftoverTemporaryFiles(directory); }));
                finish.push_back(cpuPerCall(100, [&] {
                    for (int i = 1; i <= Entries; ++i)
                        stormtap::finishInterruptedRotation(directory, filePrefix(i));
                }));
            }
            std::printf("%s: the image folder's tidying before a round, processor time\n", storage.name);
            std::printf("  %-52s %s ms\n", "listing it whole (a run's first round, then hourly)",
                        spread(scan, 3).constData());
            std::printf("  %-52s %s ms\n", "the other rounds: rotations of the 20 prefixes",
                        spread(finish, 3).constData());
            // One store past the rotation on its own (the temporary file, the
            // check against file 9, the nine files moved, the new file 9; its
            // sync joins the batch), against a new file written as curl writes it.
            std::vector<double> rotating, plain;
            for (int run = 0; run < runs; ++run) {
                stormtap::PictureSync later;
                int picture = 0;
                const QString prefix = QStringLiteral("KZZZanb");
                for (int n = 1; n <= 9; ++n)
                    stormtap::storeImageFile(directory, prefix + QString::number(n) + QStringLiteral(".gif"), prefix,
                                             false, pictureBytes(++picture), QDateTime(), &later);
                rotating.push_back(cpuPerCall(200, [&] {
                    stormtap::storeImageFile(directory, prefix + QStringLiteral("9.gif"), prefix, true,
                                             pictureBytes(++picture), QDateTime(), &later);
                }));
                plain.push_back(cpuPerCall(200, [&] { writeNewFile(directory, ++picture); }));
                QDir dir(directory);
                for (const QString &name : dir.entryList({"KZZZ*", "plain-*"}, QDir::Files))
                    dir.remove(name);
            }
            printRatio("one store past the rotation, alone", rotating, plain, "a new file as curl writes it", 0);
        }
        if (!wanted("fetch"))
            continue;

        for (const FetchMode &mode : modes) {
            std::vector<double> curlSteady, curlWhole;
            for (int run = 0; run < runs; ++run) {
                const double fill = bench.curlCpu(storage.images, mode.parallel, FillRounds);
                const double all = bench.curlCpu(storage.images, mode.parallel, FillRounds + SteadyRounds);
                if (!check())
                    return 1;
                curlSteady.push_back((all - fill) / steadyPictures * 1000);
                curlWhole.push_back(all / allPictures * 1000);
            }
            const char *curlName = mode.parallel ? "curl --parallel" : "curl";
            for (const bool quiet : {true, false}) {
                std::vector<double> fetchSteady, fetchWhole;
                const Steady::Run how{mode.program, mode.parallel, quiet};
                for (int run = 0; run < runs; ++run) {
                    const double fill = bench.fetchCpu(storage.images, how, FillRounds);
                    const double all = bench.fetchCpu(storage.images, how, FillRounds + SteadyRounds);
                    if (!check())
                        return 1;
                    fetchSteady.push_back((all - fill) / steadyPictures * 1000);
                    fetchWhole.push_back(all / allPictures * 1000);
                }
                std::printf("%s, %s, %s: processor time per new picture past the rotation\n", storage.name, mode.name,
                            quiet ? "--quiet" : "logging");
                printRatio("new picture, start-up and filling subtracted", fetchSteady, curlSteady, curlName, 1.5);
                printRatio("new picture, whole process / pictures", fetchWhole, curlWhole, curlName, 1.5);
            }
        }
    }
    return 0;
}
