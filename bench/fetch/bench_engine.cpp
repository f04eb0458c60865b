// Measures stormtap-fetch's HTTP engine against curl, both fetching the same
// pictures from nginx on 127.0.0.1: processor time per picture (new pictures
// and not-modified replies, one after the other and side by side), the wall
// time of a parallel round of 1,000 entries, and the resident memory of the
// waiting fetcher against a bare Qt Core event loop. See README.md.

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

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int PictureBytes = 33 * 1024;
// One time for every picture, so that one If-Modified-Since fits them all.
const QDateTime PictureTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
const QByteArray LastModified = "Wed, 01 May 2024 12:00:00 GMT";

QString pictureName(int i) { return QStringLiteral("P%1.gif").arg(i, 6, 10, QLatin1Char('0')); }

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The processor time of the children that have ended, in seconds.
double childrenCpu()
{
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

qint64 residentKiB(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

class Bench {
public:
    bool setUp(int pictures);
    ~Bench() { stopProcess(m_nginx); }

    // One curl process fetching the first `count` pictures into a fresh directory.
    double curlCpu(int count, bool notModified, int parallel, qint64 *wallMs = nullptr);
    // One stormtap-fetch run of one or two rounds of the first `count` entries.
    double fetchCpu(const QString &program, int count, int rounds, int parallel, qint64 *roundMs = nullptr);
    // Resident memory of stormtap-fetch waiting for its second round.
    qint64 waitingMemory(int count, int parallel);

    QString error;

private:
    QString url(int i) const
    {
        return QStringLiteral("http://127.0.0.1:%1/graphics/nexrad/%2").arg(m_port).arg(pictureName(i));
    }
public:
    QString writeConfig(int count, int rounds, int minutes);
    quint16 port() const { return m_port; }

private:
    QStringList parallelArguments(int parallel) const
    {
        return parallel > 0 ? QStringList{QStringLiteral("--parallel=%1").arg(parallel)} : QStringList();
    }

    // On tmpfs where there is one: the pictures' files cost the same for both
    // sides there, and no disk's flushing hides the HTTP.
    QTemporaryDir m_dir{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/bench_engine-XXXXXX")
                                                                    : QDir::tempPath() + "/bench_engine-XXXXXX"};
    QProcess m_nginx;
    quint16 m_port = 0;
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
    const QString root = m_dir.filePath(QStringLiteral("html/graphics/nexrad"));
    QDir().mkpath(root);
    QDir().mkpath(m_dir.filePath(QStringLiteral("logs")));
    std::mt19937 random(1);
    for (int i = 1; i <= pictures; ++i) {
        QByteArray picture = "GIF87a";
        while (picture.size() < PictureBytes - 1)
            picture.append(char(random() % 251));
        picture.append(';');
        const QString path = root + QLatin1Char('/') + pictureName(i);
        if (!writeFile(path, picture))
            return false;
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(PictureTime, QFileDevice::FileModificationTime);
    }
    writeFile(m_dir.filePath(QStringLiteral("users")), "demo:{PLAIN}demo\n");
    m_port = freePort();
    const QByteArray config = "daemon off;\nmaster_process off;\nworker_processes 1;\npid " +
                              m_dir.filePath("nginx.pid").toLocal8Bit() + ";\nerror_log " +
                              m_dir.filePath("logs/error.log").toLocal8Bit() +
                              ";\nevents { worker_connections 256; }\n"
                              "http {\n  access_log off;\n  keepalive_requests 100000;\n"
                              "  client_body_temp_path " +
                              m_dir.filePath("logs").toLocal8Bit() + ";\n  proxy_temp_path " +
                              m_dir.filePath("logs").toLocal8Bit() + ";\n  fastcgi_temp_path " +
                              m_dir.filePath("logs").toLocal8Bit() + ";\n  uwsgi_temp_path " +
                              m_dir.filePath("logs").toLocal8Bit() + ";\n  scgi_temp_path " +
                              m_dir.filePath("logs").toLocal8Bit() + ";\n  server {\n    listen 127.0.0.1:" +
                              QByteArray::number(m_port) + ";\n    root " + m_dir.filePath("html").toLocal8Bit() +
                              ";\n    auth_basic \"radar\";\n    auth_basic_user_file " +
                              m_dir.filePath("users").toLocal8Bit() + ";\n  }\n}\n";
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

double Bench::curlCpu(int count, bool notModified, int parallel, qint64 *wallMs)
{
    const QString out = m_dir.filePath(QStringLiteral("curl%1").arg(++m_runs));
    QDir().mkpath(out);
    QByteArray config = "silent\nuser = \"demo:demo\"\nremote-name-all\noutput-dir = \"" + out.toLocal8Bit() + "\"\n";
    if (notModified)
        config += "header = \"If-Modified-Since: " + LastModified + "\"\n";
    if (parallel > 0)
        config += "parallel\nparallel-max = " + QByteArray::number(parallel) + "\n";
    for (int i = 1; i <= count; ++i)
        config += "url = \"" + url(i).toLocal8Bit() + "\"\n";
    const QString configPath = out + QStringLiteral(".curlrc");
    writeFile(configPath, config);
    QProcess curl;
    const double before = childrenCpu();
    QElapsedTimer wall;
    wall.start();
    curl.start(QStringLiteral("curl"), {"-q", "-K", configPath});
    curl.waitForFinished(600000);
    if (wallMs)
        *wallMs = wall.elapsed();
    const double used = childrenCpu() - before;
    if (curl.exitCode() != 0)
        error = QStringLiteral("curl failed: ") + QString::fromLocal8Bit(curl.readAllStandardError());
    else if (!notModified && QDir(out).entryList(QDir::Files).size() != count)
        error = QStringLiteral("curl stored %1 of %2 pictures").arg(QDir(out).entryList(QDir::Files).size()).arg(count);
    QDir(out).removeRecursively();
    return used;
}

QString Bench::writeConfig(int count, int rounds, int minutes)
{
    const QString run = m_dir.filePath(QStringLiteral("fetch%1").arg(++m_runs));
    QDir().mkpath(run + QStringLiteral("/images"));
    QByteArray config = "\"127.0.0.1\"\r\n" + QByteArray::number(m_port) + "\r\n\"demo\"\r\n\"demo\"\r\n" +
                        QByteArray::number(minutes) + "\r\n" + QByteArray::number(rounds) + "\r\n1\r\n\"" +
                        run.toLocal8Bit() + "/images/\"\r\n";
    for (int i = 1; i <= count; ++i)
        config += "\"" + pictureName(i).toLatin1() + "\"\r\n\"Picture " + QByteArray::number(i) + "\"\r\n0\r\n";
    const QString path = run + QStringLiteral("/GLAVEN.CFG");
    writeFile(path, config);
    return path;
}

double Bench::fetchCpu(const QString &program, int count, int rounds, int parallel, qint64 *roundMs)
{
    const QString config = writeConfig(count, rounds, 0);
    QProcess fetch;
    const double before = childrenCpu();
    QElapsedTimer wall;
    wall.start();
    const QStringList quiet = roundMs ? QStringList() : QStringList{"--quiet"};
    fetch.start(program, quiet + QStringList{"--config", config} + parallelArguments(parallel));
    if (roundMs) {
        // The round is over with its last status line; the run then still
        // waits its two-second finish.
        // Looked at every 5 ms, not at every line: the benchmark must not
        // take the processor from the two it measures.
        int stored = 0;
        while (stored < count && fetch.state() != QProcess::NotRunning) {
            QThread::msleep(5);
            fetch.waitForReadyRead(0);
            while (fetch.canReadLine())
                stored += fetch.readLine().contains(" ... ") ? 1 : 0;
        }
        *roundMs = wall.elapsed();
    }
    fetch.waitForFinished(3600000);
    const double used = childrenCpu() - before;
    if (fetch.exitCode() != 0)
        error = QStringLiteral("stormtap-fetch failed: ") + QString::fromLocal8Bit(fetch.readAllStandardError());
    const QString images = QFileInfo(config).path() + QStringLiteral("/images");
    if (QDir(images).entryList(QDir::Files).size() != count)
        error = QStringLiteral("stormtap-fetch stored %1 of %2 pictures")
                    .arg(QDir(images).entryList(QDir::Files).size())
                    .arg(count);
    QDir(QFileInfo(config).path()).removeRecursively();
    return used;
}

qint64 Bench::waitingMemory(int count, int parallel)
{
    const QString config = writeConfig(count, 2, 2);
    const QString images = QFileInfo(config).path() + QStringLiteral("/images");
    QProcess fetch;
    fetch.start(QStringLiteral(FETCH_PROGRAM), QStringList{"--quiet", "--config", config} + parallelArguments(parallel));
    QElapsedTimer wall;
    wall.start();
    while (QDir(images).entryList(QDir::Files).size() < count && wall.elapsed() < 600000)
        QThread::msleep(100);
    QThread::sleep(5); // past the round's end and the freeing a second after it
    const qint64 resident = residentKiB(fetch.processId());
    stopProcess(fetch);
    QDir(QFileInfo(config).path()).removeRecursively();
    return resident;
}

qint64 idleLoopMemory()
{
    QProcess idle;
    idle.start(QStringLiteral(IDLE_LOOP_PROGRAM));
    idle.waitForStarted();
    QThread::sleep(2);
    const qint64 resident = residentKiB(idle.processId());
    stopProcess(idle);
    return resident;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, app.arguments().value(1, QStringLiteral("3")).toInt());
    const int connections = 6;
    const int round = 200;
    const int bigRound = 1000;
    const int sameRounds = 4; // rounds of not-modified replies after the first

    Bench bench;
    if (!bench.setUp(bigRound)) {
        std::fprintf(stderr, "%s\n", qPrintable(bench.error));
        return 1;
    }
    if (app.arguments().value(1) == QLatin1String("serve")) {
        // For profiling by hand: nginx with the pictures, and a GLAVEN.CFG of
        // 200 entries for one round, until Enter.
        std::printf("nginx on 127.0.0.1:%d; a round of %d entries: --config %s\nEnter ends it.\n", bench.port(),
                    round, qPrintable(bench.writeConfig(round, 1, 0)));
        std::fflush(stdout);
        std::getchar();
        return 0;
    }
    const auto check = [&] {
        if (bench.error.isEmpty())
            return true;
        std::fprintf(stderr, "%s\n", qPrintable(bench.error));
        return false;
    };

    struct Mode {
        const char *name;
        QString program;
        int parallel;
    };
    // One after the other, the designed pauses passing at once; then side by side.
    const Mode modes[] = {{"one after the other", QStringLiteral(QUICK_FETCH_PROGRAM), 0},
                          {"side by side", QStringLiteral(FETCH_PROGRAM), connections}};
    for (const Mode &mode : modes) {
        std::vector<double> curlNew, curlSame, fetchNew, fetchSame;
        for (int run = 0; run < runs; ++run) {
            // Start-up taken out: the run of one picture is subtracted.
            const double curlOne = bench.curlCpu(1, false, mode.parallel);
            const double curlRound = bench.curlCpu(round, false, mode.parallel);
            const double curlOneSame = bench.curlCpu(1, true, mode.parallel);
            const double curlRoundSame = bench.curlCpu(round, true, mode.parallel);
            const double fetchOne = bench.fetchCpu(mode.program, 1, 1, mode.parallel);
            const double fetchRound = bench.fetchCpu(mode.program, round, 1, mode.parallel);
            const double fetchOneRounds = bench.fetchCpu(mode.program, 1, 1 + sameRounds, mode.parallel);
            const double fetchRoundRounds = bench.fetchCpu(mode.program, round, 1 + sameRounds, mode.parallel);
            if (!check())
                return 1;
            curlNew.push_back((curlRound - curlOne) / (round - 1) * 1000);
            curlSame.push_back((curlRoundSame - curlOneSame) / (round - 1) * 1000);
            fetchNew.push_back((fetchRound - fetchOne) / (round - 1) * 1000);
            // The later rounds' not-modified replies: the rounds after the first, less the same for one picture.
            fetchSame.push_back(((fetchRoundRounds - fetchRound) - (fetchOneRounds - fetchOne)) /
                                (sameRounds * (round - 1)) * 1000);
        }
        const double cn = median(curlNew), cs = median(curlSame), fn = median(fetchNew), fs = median(fetchSame);
        std::printf("%s (%d runs, medians), processor time per picture, %d pictures of %d bytes:\n", mode.name, runs,
                    round, PictureBytes);
        std::printf("  new pictures:  stormtap-fetch %.3f ms, curl%s %.3f ms: %.2f times (target within 1.5)\n", fn,
                    mode.parallel ? " --parallel" : "", cn, fn / cn);
        std::printf("  not modified:  stormtap-fetch %.3f ms, curl%s %.3f ms: %.2f times (target within 1.5)\n", fs,
                    mode.parallel ? " --parallel" : "", cs, fs / cs);
    }

    std::vector<double> fetchWall, curlWall;
    for (int run = 0; run < runs; ++run) {
        qint64 fetchMs = 0, curlMs = 0;
        bench.fetchCpu(QStringLiteral(FETCH_PROGRAM), bigRound, 1, connections, &fetchMs);
        bench.curlCpu(bigRound, false, connections, &curlMs);
        if (!check())
            return 1;
        fetchWall.push_back(double(fetchMs));
        curlWall.push_back(double(curlMs));
    }
    std::printf("a round of %d entries over %d connections, wall time from start to the last picture: "
                "stormtap-fetch --parallel %.0f ms, curl --parallel --parallel-max %d %.0f ms: %.2f times "
                "(target within 2)\n",
                bigRound, connections, median(fetchWall), connections, median(curlWall),
                median(fetchWall) / median(curlWall));

    const qint64 idle = idleLoopMemory();
    const qint64 sequential = bench.waitingMemory(1, 0);
    const qint64 parallel = bench.waitingMemory(round, connections);
    std::printf("resident memory waiting for the next round: bare Qt Core event loop %lld KiB; stormtap-fetch "
                "after one picture %lld KiB (%.2f times), stormtap-fetch --parallel after %d pictures %lld KiB "
                "(%.2f times) (target within 1.5)\n",
                (long long)idle, (long long)sequential, double(sequential) / double(idle), round,
                (long long)parallel, double(parallel) / double(idle));
    return 0;
}
