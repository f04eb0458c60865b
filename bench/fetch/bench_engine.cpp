// Measures stormtap-fetch against curl, both fetching the same pictures from
// nginx on 127.0.0.1, side by side in one run: on tmpfs and on a real disk,
// over HTTP and HTTPS; processor time per picture (new pictures and
// not-modified replies, one after the other and side by side) start-up
// subtracted and whole-process; the wall time of a parallel round of 1,000
// entries (on the disk against curl followed by one `sync -f`); the designed
// pauses in real time against curl --rate; a cron run of 4 entries; and the memory of the
// waiting fetcher (USS, PSS, RSS) against a bare Qt Core event loop. See
// README.md.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include "BenchFigures.h"
#include "TestCertificates.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <unistd.h>

namespace {

constexpr int PictureBytes = 33 * 1024;

// A whole GIF87a picture of PictureBytes bytes, as the fetcher checks it: the
// logical screen, a two-colour table, one image whose data sub-blocks hold
// random bytes (no pixel is decoded on the way), the terminator, the trailer.
QByteArray wholeGif87(std::mt19937 &random)
{
    QByteArray picture = QByteArray("GIF87a") + QByteArray::fromHex("64006400800000" "000000ffffff");
    picture += QByteArray::fromHex("2c00000000640064000002"); // image descriptor, LZW code size 2
    const int dataBytes = PictureBytes - int(picture.size()) - 2; // less the terminator and trailer
    for (int left = dataBytes; left > 0;) {
        int block = std::min(255, left - 1);
        if (left - block - 1 == 1)
            --block; // a last block of length zero would end the data early
        picture.append(char(block));
        for (int i = 0; i < block; ++i)
            picture.append(char(random() % 251));
        left -= block + 1;
    }
    picture.append('\0');
    picture.append(';');
    return picture;
}
// One time for every picture, so that one If-Modified-Since fits them all.
const QDateTime PictureTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
const QByteArray LastModified = "Wed, 01 May 2024 12:00:00 GMT";

QString pictureName(int i) { return QStringLiteral("P%1.gif").arg(i, 6, 10, QLatin1Char('0')); }

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Processor time the running process `pid` has used so far, all its threads:
// the scheduler's own count, to the nanosecond.
double runningCpuMs(qint64 pid)
{
    double nanoseconds = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            nanoseconds += stat.readAll().split(' ').value(0).toDouble();
    }
    return nanoseconds / 1e6;
}

// While `process` runs: its processor time from its first picture appearing
// in `folder` to its last but one, per picture in between (the last may come
// just before the process ends). Start-up and exit stay out, so no second run
// needs to be subtracted.
double cpuBetweenFirstAndLastPicture(QProcess &process, const QString &folder, int count)
{
    double atFirst = -1;
    while (process.state() != QProcess::NotRunning) {
        const qsizetype pictures = QDir(folder).entryList(QDir::Files).size(); // not the hidden temporary ones
        if (pictures >= 1 && atFirst < 0)
            atFirst = runningCpuMs(process.processId());
        if (pictures >= count - 1 && atFirst >= 0)
            return (runningCpuMs(process.processId()) - atFirst) / (count - 2);
        process.waitForFinished(20);
    }
    return -1;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

struct Memory {
    qint64 rss = -1, pss = -1, uss = -1; // KiB
};

// USS = Private_Clean + Private_Dirty: what the process alone costs the machine.
Memory memoryOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    Memory memory;
    if (!file.open(QIODevice::ReadOnly))
        return memory;
    const auto field = [](const QByteArray &line, const char *name) {
        return line.mid(qsizetype(std::strlen(name))).trimmed().split(' ').value(0).toLongLong();
    };
    qint64 privateKiB = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("Rss:"))
            memory.rss = field(line, "Rss:");
        else if (line.startsWith("Pss:"))
            memory.pss = field(line, "Pss:");
        else if (line.startsWith("Private_Clean:"))
            privateKiB += field(line, "Private_Clean:");
        else if (line.startsWith("Private_Dirty:"))
            privateKiB += field(line, "Private_Dirty:");
    }
    memory.uss = privateKiB;
    return memory;
}

void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(5000);
}

// Where the stored pictures go: tmpfs, or a folder on a real disk.
struct Storage {
    const char *name;
    QString root;
};

class Bench {
public:
    bool setUp(int pictures);
    ~Bench() { stopProcess(m_nginx); }

    void setStorage(const Storage &storage) { m_storage = storage.root; }
    void setSecure(bool secure) { m_secure = secure; }

    struct Curl {
        int parallel = 0;
        bool notModified = false;
        bool syncAfter = false; // then one `sync -f` on its folder, in the wall time
        QString rate;           // --rate, e.g. "15/m"
    };
    // One curl process fetching the first `count` pictures into a fresh
    // directory; `steadyMs` as cpuBetweenFirstAndLastPicture() gives it.
    double curlCpu(int count, const Curl &how, qint64 *wallMs = nullptr, double *steadyMs = nullptr);
    // One stormtap-fetch run of `rounds` rounds of the first `count` entries;
    // `roundMs` from its start to its first round's summary line.
    double fetchCpu(const QString &program, int count, int rounds, int parallel, qint64 *roundMs = nullptr,
                    const QString &images = QString(), double *steadyMs = nullptr);
    // Memory of stormtap-fetch waiting for its second round.
    Memory waitingMemory(int count, int parallel);

    QString writeConfig(int count, int rounds, int minutes, const QString &images = QString());
    quint16 port() const { return m_port; }
    QString authority() const { return m_certificates.authority(); }
    QString storeRoot() const { return m_storage; }

    QString error;

private:
    QString url(int i) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/graphics/nexrad/%3")
            .arg(m_secure ? "https" : "http")
            .arg(m_secure ? m_tlsPort : m_port)
            .arg(pictureName(i));
    }
    QStringList parallelArguments(int parallel) const
    {
        return parallel > 0 ? QStringList{QStringLiteral("--parallel=%1").arg(parallel)} : QStringList();
    }
    void startFetch(QProcess &fetch, const QString &program, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The private authority, as a user points OpenSSL programs at one.
        environment.insert(QStringLiteral("SSL_CERT_FILE"), m_certificates.authority());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.filePath(QStringLiteral("state")));
        fetch.setProcessEnvironment(environment);
        fetch.start(program, arguments);
    }

    // The server's pictures on tmpfs where there is one.
    QTemporaryDir m_dir{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/bench_engine-XXXXXX")
                                                                    : QDir::tempPath() + "/bench_engine-XXXXXX"};
    TestCertificates m_certificates;
    QString m_storage = m_dir.path();
    bool m_secure = false;
    QProcess m_nginx;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    int m_runs = 0;
};

bool Bench::setUp(int pictures)
{
    const QStringList where{"/usr/sbin", "/usr/bin"};
    QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"), where);
    if (nginx.isEmpty() && geteuid() == 0) {
        std::printf("Installing nginx (apt-get install nginx)\n");
        std::fflush(stdout);
        QProcess apt;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
        apt.setProcessEnvironment(environment);
        apt.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        apt.start(QStringLiteral("apt-get"), {"install", "-y", "-qq", "nginx"});
        apt.waitForFinished(600000);
        nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"), where);
    }
    if (nginx.isEmpty()) {
        error = QStringLiteral("nginx is not installed: apt-get install nginx as root (the benchmark starts its "
                               "own server on a free port of 127.0.0.1; the package's own service is not needed)");
        return false;
    }
    if (!m_certificates.makeAuthority()) {
        error = QStringLiteral("cannot make a certificate authority: ") + m_certificates.error;
        return false;
    }
    const TestCertificates::Pair server = m_certificates.makeServer(QStringLiteral("server"), "IP:127.0.0.1");
    if (server.certificate.isEmpty()) {
        error = QStringLiteral("cannot make the server's certificate: ") + m_certificates.error;
        return false;
    }
    const QString root = m_dir.filePath(QStringLiteral("html/graphics/nexrad"));
    QDir().mkpath(root);
    QDir().mkpath(m_dir.filePath(QStringLiteral("logs")));
    std::mt19937 random(1);
    for (int i = 1; i <= pictures; ++i) {
        QByteArray picture = wholeGif87(random);
        const QString path = root + QLatin1Char('/') + pictureName(i);
        if (!writeFile(path, picture))
            return false;
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(PictureTime, QFileDevice::FileModificationTime);
    }
    writeFile(m_dir.filePath(QStringLiteral("users")), "demo:{PLAIN}demo\n");
    m_port = freePort();
    m_tlsPort = freePort();
    const QByteArray logs = m_dir.filePath("logs").toLocal8Bit();
    const QByteArray config =
        "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + m_dir.filePath("nginx.pid").toLocal8Bit() +
        ";\nerror_log " + m_dir.filePath("logs/error.log").toLocal8Bit() +
        ";\nevents { worker_connections 256; }\n"
        "http {\n  access_log off;\n  keepalive_requests 100000;\n"
        "  client_body_temp_path " + logs + ";\n  proxy_temp_path " + logs + ";\n  fastcgi_temp_path " + logs +
        ";\n  uwsgi_temp_path " + logs + ";\n  scgi_temp_path " + logs + ";\n  server {\n    listen 127.0.0.1:" +
        QByteArray::number(m_port) + ";\n    listen 127.0.0.1:" + QByteArray::number(m_tlsPort) +
        " ssl;\n    ssl_certificate " + server.certificate.toLocal8Bit() + ";\n    ssl_certificate_key " +
        server.key.toLocal8Bit() + ";\n    root " + m_dir.filePath("html").toLocal8Bit() +
        ";\n    auth_basic \"radar\";\n    auth_basic_user_file " + m_dir.filePath("users").toLocal8Bit() +
        ";\n  }\n}\n";
    writeFile(m_dir.filePath(QStringLiteral("nginx.conf")), config);
    m_nginx.setProcessChannelMode(QProcess::ForwardedChannels);
    m_nginx.start(nginx, {"-p", m_dir.path(), "-c", m_dir.filePath(QStringLiteral("nginx.conf"))});
    for (int attempt = 0; attempt < 100; ++attempt) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(100))
            return true;
        if (m_nginx.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    error = QStringLiteral("nginx did not start; see ") + m_dir.filePath(QStringLiteral("logs/error.log"));
    return false;
}

double Bench::curlCpu(int count, const Curl &how, qint64 *wallMs, double *steadyMs)
{
    const QString out = m_storage + QStringLiteral("/curl%1").arg(++m_runs);
    QDir().mkpath(out);
    // "silent": no progress meter.
    QByteArray config = "silent\nshow-error\nuser = \"demo:demo\"\nremote-name-all\noutput-dir = \"" +
                        out.toLocal8Bit() + "\"\ncacert = \"" + m_certificates.authority().toLocal8Bit() + "\"\n";
    if (how.notModified)
        config += "header = \"If-Modified-Since: " + LastModified + "\"\n";
    if (how.parallel > 0)
        config += "parallel\nparallel-max = " + QByteArray::number(how.parallel) + "\n";
    if (!how.rate.isEmpty())
        config += "rate = \"" + how.rate.toLatin1() + "\"\n";
    for (int i = 1; i <= count; ++i)
        config += "url = \"" + url(i).toLocal8Bit() + "\"\n";
    const QString configPath = out + QStringLiteral(".curlrc");
    writeFile(configPath, config);
    QProcess curl;
    const double before = childrenCpu();
    QElapsedTimer wall;
    wall.start();
    curl.start(QStringLiteral("curl"), {"-q", "-K", configPath});
    if (steadyMs)
        *steadyMs = cpuBetweenFirstAndLastPicture(curl, out, count);
    curl.waitForFinished(3600000);
    if (how.syncAfter) {
        QProcess sync;
        sync.start(QStringLiteral("sync"), {"-f", out});
        sync.waitForFinished(600000);
    }
    if (wallMs)
        *wallMs = wall.elapsed();
    const double used = childrenCpu() - before;
    if (curl.exitCode() != 0)
        error = QStringLiteral("curl failed: ") + QString::fromLocal8Bit(curl.readAllStandardError());
    else if (!how.notModified && QDir(out).entryList(QDir::Files).size() != count)
        error = QStringLiteral("curl stored %1 of %2 pictures").arg(QDir(out).entryList(QDir::Files).size()).arg(count);
    QDir(out).removeRecursively();
    QFile::remove(configPath);
    return used;
}

QString Bench::writeConfig(int count, int rounds, int minutes, const QString &images)
{
    const QString run = m_storage + QStringLiteral("/fetch%1").arg(++m_runs);
    const QString imageDirectory = images.isEmpty() ? run + QStringLiteral("/images") : images;
    QDir().mkpath(run);
    QDir().mkpath(imageDirectory);
    const QByteArray server = m_secure ? "https://127.0.0.1:" + QByteArray::number(m_tlsPort) : "127.0.0.1";
    QByteArray config = "\"" + server + "\"\r\n" + QByteArray::number(m_port) + "\r\n\"demo\"\r\n\"demo\"\r\n" +
                        QByteArray::number(minutes) + "\r\n" + QByteArray::number(rounds) + "\r\n1\r\n\"" +
                        imageDirectory.toLocal8Bit() + "/\"\r\n";
    for (int i = 1; i <= count; ++i)
        config += "\"" + pictureName(i).toLatin1() + "\"\r\n\"Picture " + QByteArray::number(i) + "\"\r\n0\r\n";
    const QString path = run + QStringLiteral("/GLAVEN.CFG");
    writeFile(path, config);
    return path;
}

double Bench::fetchCpu(const QString &program, int count, int rounds, int parallel, qint64 *roundMs,
                       const QString &images, double *steadyMs)
{
    const QString config = writeConfig(count, rounds, 0, images);
    const QString imageDirectory = images.isEmpty() ? QFileInfo(config).path() + QStringLiteral("/images") : images;
    const int before = QDir(imageDirectory).entryList(QDir::Files).size();
    QProcess fetch;
    const double cpuBefore = childrenCpu();
    QElapsedTimer wall;
    wall.start();
    const QStringList quiet = roundMs ? QStringList() : QStringList{"--quiet"};
    startFetch(fetch, program, quiet + QStringList{"--config", config} + parallelArguments(parallel));
    if (roundMs) {
        // The round is over with its summary line, printed once its pictures
        // are durable. Looked at every 5 ms at most, not at every line: the
        // benchmark must not take the processor from the two it measures.
        bool over = false;
        bool ended = false;
        while (!over && !ended) {
            ended = fetch.waitForFinished(5);
            while (!over && fetch.canReadLine())
                over = fetch.readLine().contains(" Round 1: ");
        }
        *roundMs = wall.elapsed();
    } else if (steadyMs) {
        *steadyMs = cpuBetweenFirstAndLastPicture(fetch, imageDirectory, count);
    }
    fetch.waitForFinished(3600000);
    const double used = childrenCpu() - cpuBefore;
    if (fetch.exitCode() != 0)
        error = QStringLiteral("stormtap-fetch failed: ") + QString::fromLocal8Bit(fetch.readAllStandardError());
    const int stored = QDir(imageDirectory).entryList(QDir::Files).size() - before;
    if (images.isEmpty() && stored != count)
        error = QStringLiteral("stormtap-fetch stored %1 of %2 pictures").arg(stored).arg(count);
    QDir(QFileInfo(config).path()).removeRecursively();
    return used;
}

Memory Bench::waitingMemory(int count, int parallel)
{
    const QString config = writeConfig(count, 2, 2);
    const QString images = QFileInfo(config).path() + QStringLiteral("/images");
    QProcess fetch;
    startFetch(fetch, QStringLiteral(FETCH_PROGRAM),
               QStringList{"--quiet", "--config", config} + parallelArguments(parallel));
    QElapsedTimer wall;
    wall.start();
    while (QDir(images).entryList(QDir::Files).size() < count && wall.elapsed() < 600000)
        QThread::msleep(100);
    QThread::sleep(5); // past the round's end and the freeing after it
    const Memory memory = memoryOf(fetch.processId());
    stopProcess(fetch);
    QDir(QFileInfo(config).path()).removeRecursively();
    return memory;
}

Memory idleLoopMemory()
{
    QProcess idle;
    idle.start(QStringLiteral(IDLE_LOOP_PROGRAM));
    idle.waitForStarted();
    QThread::sleep(2);
    const Memory memory = memoryOf(idle.processId());
    stopProcess(idle);
    return memory;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, app.arguments().value(1, QStringLiteral("3")).toInt());
    const QStringList only = app.arguments().mid(2); // names of parts to run; none: all
    const auto wanted = [&](const char *part) { return only.isEmpty() || only.contains(QLatin1String(part)); };
    const int connections = 6;
    const int round = 200;
    const int bigRound = 1000;
    const int sameRounds = 4; // rounds of not-modified replies after the first

    Bench bench;
    if (!bench.setUp(bigRound)) {
        std::fprintf(stderr, "%s\n", qPrintable(bench.error));
        return 1;
    }
    // The real disk: a folder beside the benchmark (the build tree).
    QTemporaryDir diskDir(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_engine-disk-XXXXXX"));
    const Storage storages[] = {{"tmpfs", QString()}, {"disk", diskDir.path()}};
    if (app.arguments().value(1) == QLatin1String("serve")) {
        // For profiling by hand: nginx with the pictures, and a GLAVEN.CFG of
        // 200 entries for one round, until Enter.
        std::printf("nginx on 127.0.0.1:%d; a round of %d entries: --config %s\n", bench.port(), round,
                    qPrintable(bench.writeConfig(round, 1, 0)));
        bench.setSecure(true);
        std::printf("over HTTPS (SSL_CERT_FILE=%s): --config %s\nEnter ends it.\n", qPrintable(bench.authority()),
                    qPrintable(bench.writeConfig(round, 1, 0)));
        std::fflush(stdout);
        std::getchar();
        return 0;
    }
    const auto check = [&] { return noError(bench.error); };
    const QString tmpfsRoot = bench.storeRoot();
    const auto useStorage = [&](const Storage &storage) {
        bench.setStorage(Storage{storage.name, storage.root.isEmpty() ? tmpfsRoot : storage.root});
    };

    const std::vector<FetchMode> modes = fetchModes(connections);
    std::printf("%d runs of each measure; medians, (lowest-highest) over the runs\n", runs);
    if (wanted("picture")) {
        for (const Storage &storage : storages) {
            useStorage(storage);
            for (const bool secure : {false, true}) {
                bench.setSecure(secure);
                for (const FetchMode &mode : modes) {
                    std::vector<double> curlNew, curlSame, fetchNew, fetchSame, curlWhole, fetchWhole;
                    Bench::Curl curl;
                    curl.parallel = mode.parallel;
                    Bench::Curl curlSameHow = curl;
                    curlSameHow.notModified = true;
                    for (int run = 0; run < runs; ++run) {
                        // Start-up taken out: the run of one picture is subtracted.
                        const double curlOne = bench.curlCpu(1, curl);
                        const double curlRound = bench.curlCpu(round, curl);
                        const double fetchOne = bench.fetchCpu(mode.program, 1, 1, mode.parallel);
                        const double fetchRound = bench.fetchCpu(mode.program, round, 1, mode.parallel);
                        curlNew.push_back((curlRound - curlOne) / (round - 1) * 1000);
                        fetchNew.push_back((fetchRound - fetchOne) / (round - 1) * 1000);
                        curlWhole.push_back(curlRound / round * 1000);
                        fetchWhole.push_back(fetchRound / round * 1000);
                        if (!secure && storage.root.isEmpty()) {
                            const double curlOneSame = bench.curlCpu(1, curlSameHow);
                            const double curlRoundSame = bench.curlCpu(round, curlSameHow);
                            const double fetchOneRounds = bench.fetchCpu(mode.program, 1, 1 + sameRounds, mode.parallel);
                            const double fetchRoundRounds =
                                bench.fetchCpu(mode.program, round, 1 + sameRounds, mode.parallel);
                            curlSame.push_back((curlRoundSame - curlOneSame) / (round - 1) * 1000);
                            // The later rounds' not-modified replies: the rounds after the first, less the same for one picture.
                            fetchSame.push_back(((fetchRoundRounds - fetchRound) - (fetchOneRounds - fetchOne)) /
                                                (sameRounds * (round - 1)) * 1000);
                        }
                        if (!check())
                            return 1;
                    }
                    std::printf("%s, %s, %s: processor time per picture, %d pictures of %d bytes\n", storage.name,
                                secure ? "HTTPS" : "HTTP", mode.name, round, PictureBytes);
                    const char *curlName = mode.parallel ? "curl --parallel" : "curl";
                    const double target = secure ? 1.2 : 1.5;
                    printRatio("new picture, start-up subtracted", fetchNew, curlNew, curlName, target);
                    printRatio("new picture, whole process / pictures", fetchWhole, curlWhole, curlName, target);
                    if (!fetchSame.empty())
                        printRatio("not modified, start-up subtracted", fetchSame, curlSame, curlName, 1.5);
                }
            }
        }
        bench.setSecure(false);
    }

    if (wanted("round")) {
        for (const Storage &storage : storages) {
            useStorage(storage);
            std::vector<double> fetchWall, curlWall;
            for (int run = 0; run < runs; ++run) {
                qint64 fetchMs = 0, curlMs = 0;
                bench.fetchCpu(QStringLiteral(FETCH_PROGRAM), bigRound, 1, connections, &fetchMs);
                Bench::Curl curl;
                curl.parallel = connections;
                curl.syncAfter = !storage.root.isEmpty();
                bench.curlCpu(bigRound, curl, &curlMs);
                if (!check())
                    return 1;
                fetchWall.push_back(double(fetchMs));
                curlWall.push_back(double(curlMs));
            }
            std::printf("%s: a round of %d entries over %d connections, wall time to the round's summary line\n",
                        storage.name, bigRound, connections);
            printRatio("round of 1,000 side by side", fetchWall, curlWall,
                       storage.root.isEmpty() ? "curl --parallel" : "curl --parallel + sync -f",
                       storage.root.isEmpty() ? 2.0 : 1.5, 0);
        }
    }

    useStorage(storages[0]);
    if (wanted("cron")) {
        // A cron run: one round of 4 entries, whole process, with the designed
        // pauses in real time (16 s), and side by side without them as a user
        // may choose (--parallel=4), against curl fetching the 4 in one
        // process. Beside it, the floor: a Qt Core program linking libcurl
        // that sets both up and exits.
        std::vector<double> fetchCron, fetchCronSideBySide, curlCron, floorStart;
        for (int run = 0; run < runs; ++run) {
            fetchCron.push_back(bench.fetchCpu(QStringLiteral(FETCH_PROGRAM), 4, 1, 0) * 1000);
            fetchCronSideBySide.push_back(bench.fetchCpu(QStringLiteral(FETCH_PROGRAM), 4, 1, 4) * 1000);
            curlCron.push_back(bench.curlCpu(4, Bench::Curl()) * 1000);
            for (int start = 0; start < 5; ++start) {
                const double before = childrenCpu();
                QProcess floor;
                floor.start(QStringLiteral(IDLE_LOOP_PROGRAM), {QStringLiteral("--exit")});
                floor.waitForFinished(60000);
                floorStart.push_back((childrenCpu() - before) * 1000);
            }
            if (!check())
                return 1;
        }
        std::printf("tmpfs, HTTP: a cron run, one round of 4 entries, whole process\n");
        printRatio("processor time of the run, the designed pauses", fetchCron, curlCron, "curl", 1.3, 1);
        printRatio("processor time of the run, side by side (--parallel=4)", fetchCronSideBySide, curlCron, "curl",
                   1.3, 1);
        std::printf("  %-52s %s ms: %.2f x curl's whole run\n", "the floor: Qt Core and libcurl set up, then exit",
                    spread(floorStart, 1).constData(), median(floorStart) / median(curlCron));
    }

    if (wanted("paced")) {
        // The designed pauses in real time: 1 s before each request, 3 s after
        // each new picture; curl paced at one request every 4 s. Measured on the
        // running process, from its first picture to its last.
        const int paced = 9;
        std::vector<double> fetchPaced, curlPaced;
        for (int run = 0; run < runs; ++run) {
            double fetchPerPicture = -1, curlPerPicture = -1;
            bench.fetchCpu(QStringLiteral(FETCH_PROGRAM), paced, 1, 0, nullptr, QString(), &fetchPerPicture);
            Bench::Curl curl;
            curl.rate = QStringLiteral("15/m");
            bench.curlCpu(paced, curl, nullptr, &curlPerPicture);
            if (!check())
                return 1;
            fetchPaced.push_back(fetchPerPicture);
            curlPaced.push_back(curlPerPicture);
        }
        std::printf("tmpfs, HTTP: the designed pauses in real time, %d pictures one after the other\n", paced);
        printRatio("processor time per picture, first to last picture", fetchPaced, curlPaced, "curl --rate 15/m",
                   1.5, 2);
    }

    if (wanted("memory")) {
        std::vector<double> idleUss, idlePss, idleRss, oneUss, onePss, oneRss, manyUss, manyPss, manyRss;
        for (int run = 0; run < runs; ++run) {
            const Memory idle = idleLoopMemory();
            const Memory one = bench.waitingMemory(1, 0);
            const Memory many = bench.waitingMemory(round, connections);
            idleUss.push_back(double(idle.uss));
            idlePss.push_back(double(idle.pss));
            idleRss.push_back(double(idle.rss));
            oneUss.push_back(double(one.uss));
            onePss.push_back(double(one.pss));
            oneRss.push_back(double(one.rss));
            manyUss.push_back(double(many.uss));
            manyPss.push_back(double(many.pss));
            manyRss.push_back(double(many.rss));
        }
        std::printf("memory waiting for the next round, against a bare Qt Core event loop linking libcurl\n");
        printRatio("USS after one picture", oneUss, idleUss, "bare loop", 1.5, 0, "KiB");
        printRatio("USS after 200 side by side", manyUss, idleUss, "bare loop", 1.5, 0, "KiB");
        printRatio("PSS after one picture", onePss, idlePss, "bare loop", 0, 0, "KiB");
        printRatio("PSS after 200 side by side", manyPss, idlePss, "bare loop", 0, 0, "KiB");
        printRatio("RSS after one picture", oneRss, idleRss, "bare loop", 0, 0, "KiB");
        printRatio("RSS after 200 side by side", manyRss, idleRss, "bare loop", 0, 0, "KiB");
    }
    return 0;
}
