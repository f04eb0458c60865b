/*
 * Runs stormtap-fetch as a child process against one local RadarServer and checks what only a
 * whole process shows: exit codes for help, bad settings, a refused password, failed rounds and a
 * folder already in use; stop signals; the record kept between runs; escaping of server text;
 * leftover temporary files; and pruning by --keep-days. Each test writes a GLAVEN.CFG through
 * FetchConfig into fresh temporary folders. It starts the program with start() or runToTheEnd()
 * under serverEnvironment(), then compares the program's streams and stored files with the
 * server's request log, stats and images. Records live under m_home, at the path recordPath()
 * derives from the settings path.
 */
#include "FetchConfig.h"
#include "RadarServer.h"
#include "ServerEnvironment.h"
#include "TemporaryHome.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// stormtap-fetch as a process: its command line, exit statuses and stop signals.
// The runs that fetch use a build of it whose short pauses pass at once.
class TestFetchProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_home.dir.isValid());
        // One server for the whole class, with the demo / secret account: writeConfig's default
        // password matches it, and passing "wrong" gets the 401 that rejectedPasswordExits3
        // expects.
        QVERIFY(m_server.start({"--user", "demo", "--password", "secret", "--interval-seconds", "36000"}));
    }
    // QtTest calls this before every test function and every data row, so misbehaviours set for
    // one row do not reach the next, and the request counts compared below start from this reset.
    void init() { QCOMPARE(m_server.control("reset"), QByteArray("ok\n")); }

    // Each _data slot supplies the rows for the slot declared after it; QFETCH reads the current
    // row's columns by name and type.
    void helpAndVersion_data();
    void helpAndVersion();
    void unusableConfigExits2_data();
    void unusableConfigExits2();
    void rejectedPasswordExits3();
    void failuresWhereTheStreamsMeet_data();
    void failuresWhereTheStreamsMeet();
    void stopSignalEndsAtOnce_data();
    void stopSignalEndsAtOnce();
    void fifoOfTrustedCertificatesBlocksNothing();
    void eachRunGoesOnFromTheLast_data();
    void eachRunGoesOnFromTheLast();
    void unusableRecordMeansStartingAfresh_data();
    void unusableRecordMeansStartingAfresh();
    void failedLastRoundExits4_data();
    void failedLastRoundExits4();
    void serverTextIsPrintedEscaped_data();
    void serverTextIsPrintedEscaped();
    void untilStoppedBeginsAnewAfterTheLastRound();
    void killedRunIsTakenUpByTheNext();
    void leftoverTemporaryPictureIsRemoved();
    void oneRetrievalPerImageFolder_data();
    void oneRetrievalPerImageFolder();
    void keepDaysMustBeANumber_data();
    void keepDaysMustBeANumber();
    void archiveWithTheDaysKept();

private:
    // Started without a display, as on a server.
    void start(QProcess &process, const QString &program, const QStringList &arguments,
               const QStringList &setting = QStringList())
    {
        // Each NAME=value in `setting` replaces or adds one variable: the name is the text before
        // the first '=', the value everything after it, so "A=b=c" sets A to "b=c".
        QProcessEnvironment environment = serverEnvironment();
        for (const QString &variable : setting)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        QVERIFY(process.waitForStarted(5000));
    }
    // Two entries, KENX and KENXanbv.gif, so a run has a second transfer that can be slowed or cut
    // off.
    QString writeConfig(const QTemporaryDir &dir, const QTemporaryDir &images, const QByteArray &password = "secret")
    {
        FetchConfig config;
        config.port = m_server.port;
        config.password = password;
        config.imageDirectory = images.path();
        const QString path = dir.filePath("GLAVEN.CFG");
        writeFile(path, config.bytes("\"KENX\"\r\n\"Albany, NY     Base Reflectivity\"\r\n0\r\n"
                                     "\"KENXanbv.gif\"\r\n\"Albany, NY     Base Velocity\"\r\n1\r\n"));
        return path;
    }
    // One entry, one round: a run as cron makes it.
    QString writeOneRoundConfig(const QTemporaryDir &dir, const QTemporaryDir &images, const QByteArray &naming = "1",
                                quint16 port = 0, const QByteArray &minutes = "3")
    {
        return writeOneRoundConfig(dir, images.path(), naming, port, minutes);
    }
    QString writeOneRoundConfig(const QTemporaryDir &dir, const QString &imageDirectory, const QByteArray &naming = "1",
                                quint16 port = 0, const QByteArray &minutes = "3")
    {
        FetchConfig config;
        config.minutes = minutes;
        // Port 0 means the shared server; failedLastRoundExits4 passes the port of a listener it
        // has already closed.
        config.port = port ? port : m_server.port;
        config.rounds = "1";
        config.naming = naming;
        config.imageDirectory = imageDirectory;
        const QString path = dir.filePath("GLAVEN.CFG");
        writeFile(path, config.bytes(FetchConfig::OneEntry));
        return path;
    }
    // Where the fetcher keeps what it remembers of the runs of `config`.
    QString recordPath(const QString &config) const
    {
        // The path string is hashed as passed, not resolved: SHA-256 in hex is 64 digits, of which
        // the first 32 name the file, e.g. "state/stormtap/fetch-<32 hex digits>.json".
        const QByteArray hash = QCryptographicHash::hash(config.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
        return m_home.dir.filePath("state/stormtap/fetch-" + QString::fromLatin1(hash) + ".json");
    }
    struct Finished {
        // Stays -1 when the process did not end normally in time, a value no test expects, so such
        // a run fails its comparison.
        int exitCode = -1;
        QByteArray out, err;
    };
    Finished runToTheEnd(const QStringList &arguments, const QStringList &setting = QStringList())
    {
        QProcess process;
        start(process, QUICK_FETCH_PROGRAM, arguments, setting);
        Finished result;
        // A run that hangs past 20 seconds or crashes returns the defaults, an exit code of -1 and
        // empty streams, rather than partial output.
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }
    static QStringList everyFile(const QString &directory)
    {
        // Hidden and System are included so dot-named temporary files and FIFOs are listed too;
        // sorting by name makes the result comparable to the sorted lists the tests expect.
        return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                         QDir::Name);
    }

    TemporaryHome m_home; // what the fetcher remembers between runs stays in the test
    // Shared by every test; its requests(), stats() and image() are what the runs are compared
    // against.
    RadarServer m_server;
};

void TestFetchProgram::helpAndVersion_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("--version") << "--version" << QStringList{"stormtap-fetch 1.0"};
    // --help has to name the options, the exit statuses and the stop signal; each listed string
    // must appear somewhere in standard output.
    QTest::newRow("--help") << "--help" << QStringList{"--config <FILE>", "--quiet", "Exit status", "SIGTERM"};
}

void TestFetchProgram::helpAndVersion()
{
    QFETCH(QString, option);
    QFETCH(QStringList, shown);
    QProcess process;
    // The plain build: these runs exit before any pause could matter.
    start(process, FETCH_PROGRAM, {option});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString &text : shown)
        QVERIFY2(out.contains(text), qPrintable(out));
}

void TestFetchProgram::unusableConfigExits2_data()
{
    QTest::addColumn<bool>("besideTheProgram");
    QTest::newRow("named by --config") << false;
    QTest::newRow("GLAVEN.CFG beside the program") << true;
}

void TestFetchProgram::unusableConfigExits2()
{
    QFETCH(bool, besideTheProgram);
    QTemporaryDir dir;
    const QString config = dir.filePath("GLAVEN.CFG");
    // Only three items, which the error reports as "3 of its 8 items" in the header.
    QVERIFY(writeFile(config, "\"127.0.0.1\"\r\n8080\r\n\"demo\"\r\n"));
    QString program = FETCH_PROGRAM;
    QStringList arguments{"--config", config};
    if (besideTheProgram) {
        // A copy of the program in a folder of its own reads the GLAVEN.CFG there.
        program = dir.filePath("stormtap-fetch");
        QVERIFY(QFile::copy(FETCH_PROGRAM, program));
        // Without --config, the copy looks for GLAVEN.CFG in its own folder, which is the same
        // file, so both rows expect the same path in the message.
        arguments.clear();
    }
    QProcess process;
    start(process, program, arguments);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(config) && err.contains("the header ends after 3 of its 8 items"), qPrintable(err));
}

void TestFetchProgram::failuresWhereTheStreamsMeet_data()
{
    QTest::addColumn<bool>("journal");
    QTest::newRow("one pipe for both: printed once") << false;
    QTest::newRow("standard error is the journal: marked as an error") << true;
}

void TestFetchProgram::failuresWhereTheStreamsMeet()
{
    QFETCH(bool, journal);
    QTemporaryDir dir;
    const QString missing = dir.filePath("GLAVEN.CFG");
    const QString message = "Cannot read " + missing + ": there is no such file.";
    QProcess process;
    QStringList setting;
    const QString journalPath = dir.filePath("journal");
    if (journal) {
        // systemd names the stream it connects as "device:inode".
        QVERIFY(writeFile(journalPath, ""));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(journalPath).constData(), &info), 0);
        // A file on device 2049 with inode 131 would give JOURNAL_STREAM=2049:131; standard error
        // then goes to that very file, so the pair matches the stream the program writes its
        // errors to.
        setting << QStringLiteral("JOURNAL_STREAM=%1:%2").arg(info.st_dev).arg(info.st_ino);
        process.setStandardErrorFile(journalPath, QIODevice::Append);
    } else {
        // Both streams share one pipe: the message must appear once, not once per stream.
        process.setProcessChannelMode(QProcess::MergedChannels);
    }
    start(process, FETCH_PROGRAM, {"--config", missing}, setting);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 2);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    if (journal) {
        // In the journal row the message still reaches standard output, unprefixed, and the
        // journal file gets it once, starting with the <3> priority prefix that systemd reads as
        // an error.
        QVERIFY2(out.count(message) == 1 && !out.startsWith("<3>"), qPrintable(out));
        const QString err = QString::fromUtf8(readFile(journalPath));
        QVERIFY2(err.startsWith("<3>") && err.count(message) == 1, qPrintable(err));
    } else {
        QVERIFY2(out.count(message) == 1, qPrintable(out));
    }
}

void TestFetchProgram::rejectedPasswordExits3()
{
    QTemporaryDir dir, images;
    QProcess process;
    // --quiet leaves standard output empty; the failure still goes to standard error.
    start(process, QUICK_FETCH_PROGRAM, {"--quiet", "--config", writeConfig(dir, images, "wrong")});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 3);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(" KENX -- Failed 401\n") && err.contains("Username / Password Invalid"), qPrintable(err));
    // One request only: the 401 on KENX ends the run before KENXanbv.gif is asked for, and nothing
    // is stored.
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(everyFile(images.path()), QStringList());
}

void TestFetchProgram::stopSignalEndsAtOnce_data()
{
    QTest::addColumn<bool>("duringTransfer");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("name");
    QTest::newRow("SIGTERM during a transfer") << true << SIGTERM << "SIGTERM";
    QTest::newRow("SIGINT during a transfer") << true << SIGINT << "SIGINT";
    QTest::newRow("SIGTERM waiting for the next round") << false << SIGTERM << "SIGTERM";
    QTest::newRow("SIGINT waiting for the next round") << false << SIGINT << "SIGINT";
}

void TestFetchProgram::stopSignalEndsAtOnce()
{
    QFETCH(bool, duringTransfer);
    QFETCH(int, signalNumber);
    QFETCH(QString, name);
    QTemporaryDir dir, images;
    // The second picture would take a minute to arrive; the next round is three
    // minutes away.
    if (duringTransfer)
        QCOMPARE(m_server.control("misbehave?path=KENXanbv.gif&mode=trickle&ms=60000&chunks=600"), QByteArray("ok\n"));

    QProcess process;
    start(process, QUICK_FETCH_PROGRAM, {"--config", writeConfig(dir, images)});
    QByteArray out;
    if (duringTransfer) {
        // Two requests means the trickled second picture is under way when the signal comes.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().size(), 2, 20000);
    } else {
        // += keeps what earlier polls read, since each readAllStandardOutput drains the buffer;
        // the KENXanb status line means both pictures are in and the run is waiting for its next
        // round.
        QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains(" KENXanb ... "), 20000);
    }
    QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
    QVERIFY(process.waitForFinished(10000)); // far sooner than the transfer or the round would end
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // A stop by signal is not a failure: exit 0 and nothing on standard error.
    QCOMPARE(process.exitCode(), 0);
    out += process.readAllStandardOutput();
    QCOMPARE(process.readAllStandardError(), QByteArray());

    // Whole lines only, the last one telling why it ended.
    QVERIFY(out.endsWith('\n'));
    // trimmed() drops the last newline, so split() yields no empty last element and last() is the
    // stop line.
    const QList<QByteArray> lines = out.trimmed().split('\n');
    QVERIFY2(lines.last().endsWith(" Stopped by " + name.toLatin1()), out.constData());
    if (duringTransfer)
        QVERIFY2(lines[lines.size() - 2].endsWith(" Getting Albany, NY     Base Velocity"), out.constData());
    // Whole pictures only: nothing of the stopped transfer, no temporary file.
    const QStringList stored = duringTransfer ? QStringList{"KENX1.gif"} : QStringList{"KENX1.gif", "KENXanb1.gif"};
    // everyFile lists hidden files too, so this also shows no temporary file was left behind.
    QCOMPARE(everyFile(images.path()), stored);
    QCOMPARE(readFile(images.filePath("KENX1.gif")), m_server.image("KENX"));
    if (!duringTransfer)
        QCOMPARE(readFile(images.filePath("KENXanb1.gif")), m_server.image("KENXanbv.gif"));
    // Two requests in both rows: a stop while waiting sends nothing more.
    QCOMPARE(m_server.requests().size(), 2);
}

// SSL_CERT_FILE naming a FIFO once held the one thread inside the TLS
// library's open(), where no signal reached the event loop.
void TestFetchProgram::fifoOfTrustedCertificatesBlocksNothing()
{
    QTemporaryDir dir, images;
    const QString fifo = dir.filePath("authority.pem");
    // A FIFO with no writer: opening it to read would wait until one appears.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    FetchConfig config;
    config.server = "https://127.0.0.1";
    config.port = m_server.port;
    config.imageDirectory = images.path();
    const QString path = dir.filePath("GLAVEN.CFG");
    writeFile(path, config.bytes());

    QProcess process;
    start(process, QUICK_FETCH_PROGRAM, {"--config", path}, {"SSL_CERT_FILE=" + fifo});
    QByteArray out;
    // Output is gathered across polls with += until the failure text appears.
    QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains(" is a FIFO, not a file"), 20000);
    QVERIFY2(out.contains("KENX -- Failed certificate: SSL_CERT_FILE (" + QFile::encodeName(fifo) +
                          ") is a FIFO, not a file"),
             out.constData());
    QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    out += process.readAllStandardOutput();
    QVERIFY2(out.trimmed().endsWith(" Stopped by SIGTERM"), out.constData());
    // The entry failed on the certificate file before any request reached the server.
    QCOMPARE(m_server.requests().size(), 0);
}

void TestFetchProgram::eachRunGoesOnFromTheLast_data()
{
    QTest::addColumn<QByteArray>("naming");
    // "1" gives numbered names (KENX1.gif), "0" names taken from the Last-Modified time.
    QTest::newRow("sequential names") << QByteArray("1");
    QTest::newRow("time-stamp names") << QByteArray("0");
}

// Three runs of one round, as cron would start them, with a new picture before
// each; a fourth with none asks only whether there is one.
void TestFetchProgram::eachRunGoesOnFromTheLast()
{
    QFETCH(QByteArray, naming);
    QTemporaryDir dir, images;
    const QString config = writeOneRoundConfig(dir, images, naming);
    QStringList lastModified, expectedFiles;
    QList<QByteArray> pictures;
    // Runs 1 to 3 each find a picture the previous run did not have; run 4, with no advance, finds
    // none and should get a 304.
    for (int run = 1; run <= 4; ++run) {
        if (run > 1 && run < 4) // a new minute, so that time-stamp names differ too
            QCOMPARE(m_server.control("advance?seconds=60").isEmpty(), false);
        // Read before the run, so it is the Last-Modified the run is sent.
        const QString lm = m_server.stats().value("lastModified").toString();
        const Finished finished = runToTheEnd({"--config", config});
        QCOMPARE(finished.exitCode, 0);
        QCOMPARE(finished.err, QByteArray());
        if (run < 4) {
            lastModified << lm;
            pictures << m_server.image("KENX");
            // With lm "Tue, 15 Nov 1994 08:12:31 GMT", mid(17, 2) is "08" and mid(20, 2) is "12",
            // giving KENX_0812.gif.
            expectedFiles << (naming == "1" ? QString("KENX%1.gif").arg(run)
                                            : "KENX_" + lm.mid(17, 2) + lm.mid(20, 2) + ".gif");
            QVERIFY2(finished.out.contains(" KENX ... " + lm.toLatin1() + " -  #" + QByteArray::number(run)),
                     finished.out.constData());
            QVERIFY2(finished.out.contains(" Round 1: 1 stored, 0 unchanged, 0 failed\n"), finished.out.constData());
        } else {
            // right(12) is the time and zone, e.g. "08:12:31 GMT"; #3 is the number of the third
            // run's picture, carried into the fourth run through the record.
            QVERIFY2(finished.out.contains(" KENX -- Repeat " + lm.right(12).toLatin1() + " #3\n"),
                     finished.out.constData());
            QVERIFY2(finished.out.contains(" Round 1: 0 stored, 1 unchanged, 0 failed\n"), finished.out.constData());
        }
        QVERIFY2(finished.out.contains(run == 1 ? " Starting afresh: no earlier run is recorded in "
                                                : " Going on from the run recorded in "),
                 finished.out.constData());
    }

    // Each run but the first asked with the newest stored picture's time.
    const QJsonArray requests = m_server.requests();
    QCOMPARE(requests.size(), 4);
    // Run 1 sends no If-Modified-Since (null in the log); run n sends the Last-Modified that run
    // n-1 stored.
    const QList<QJsonValue> sent{QJsonValue::Null, lastModified[0], lastModified[1], lastModified[2]};
    const QList<int> statuses{200, 200, 200, 304};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(requests[i].toObject().value("If-Modified-Since"), sent[i]);
        QCOMPARE(requests[i].toObject().value("status").toInt(), statuses[i]);
    }
    expectedFiles.sort();
    QCOMPARE(everyFile(images.path()), expectedFiles);
    // Each stored file holds exactly the picture the server had before its run, so later runs
    // overwrote nothing.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(readFile(images.filePath(naming == "1" ? QString("KENX%1.gif").arg(i + 1)
                                                        : "KENX_" + lastModified[i].mid(17, 2) +
                                                              lastModified[i].mid(20, 2) + ".gif")),
                 pictures[i]);
}

void TestFetchProgram::unusableRecordMeansStartingAfresh_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("notice");
    QTest::newRow("corrupt") << "corrupt"
                             << "Starting afresh: cannot use ";
    QTest::newRow("cut short") << "cut short"
                               << "Starting afresh: cannot use ";
    QTest::newRow("unreadable: a directory in its place") << "directory"
                                                          << "Starting afresh: cannot use ";
    // The foreign row's notice names the other settings file, not the generic "cannot use" text.
    QTest::newRow("another GLAVEN.CFG's") << "foreign"
                                          << " is the record of /elsewhere/GLAVEN.CFG";
}

// Whatever stands where the record should be, the run starts afresh, says so
// in one line, and fetches as a first run does.
void TestFetchProgram::unusableRecordMeansStartingAfresh()
{
    QFETCH(QString, kind);
    QFETCH(QString, notice);
    QTemporaryDir dir, images;
    const QString config = writeOneRoundConfig(dir, images);
    // A good record of a run that stored picture 5 with the current Last-Modified.
    const QString lm = m_server.stats().value("lastModified").toString();
    // A record that would be accepted if left alone: it names this config, server, port and
    // folder.
    QJsonObject record{
        {"format", "stormtap-fetch resume record 1"},
        {"config", config},
        {"server", "127.0.0.1"},
        {"port", int(m_server.port)},
        {"imageDirectory", images.path() + "/"},
        {"entries", QJsonArray{QJsonObject{{"imagePath", "KENX"}, {"lastModified", lm}, {"sequenceNumber", 6}}}}};
    const QString path = recordPath(config);
    // The record's folder under the temporary home is made first, so each row puts exactly one
    // thing at the record's own path.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QByteArray good = QJsonDocument(record).toJson();
    if (kind == "corrupt") {
        // The explicit length of 17 keeps the embedded NUL bytes, where the plain char*
        // constructor would stop at the first one.
        QVERIFY(writeFile(path, QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 17)));
    } else if (kind == "cut short") {
        // Half of the JSON text, so the document ends inside an object.
        QVERIFY(writeFile(path, good.left(good.size() / 2)));
    } else if (kind == "directory") {
        // A directory at the record's path: reading it fails, and so does writing the new record
        // later.
        QVERIFY(QDir().mkpath(path));
    } else {
        // Well-formed, but for another settings file.
        record.insert("config", "/elsewhere/GLAVEN.CFG");
        QVERIFY(writeFile(path, QJsonDocument(record).toJson()));
    }

    const Finished finished = runToTheEnd({"--config", config});
    QCOMPARE(finished.exitCode, 0);
    const QList<QByteArray> errors = finished.err.trimmed().split('\n');
    // The first line of standard error gives the reason and the record's full path.
    QVERIFY2(errors.first().contains(notice.toUtf8()) && errors.first().contains(path.toUtf8()),
             finished.err.constData());
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests()[0].toObject().value("If-Modified-Since"), QJsonValue(QJsonValue::Null));
    // No If-Modified-Since, one request and numbering from 1 again: the bad record's picture 5 was
    // not carried over.
    QCOMPARE(everyFile(images.path()), QStringList{"KENX1.gif"});
    if (kind == "directory") {
        // The new record cannot replace a directory, so a second line warns that the next run
        // starts afresh as well.
        QVERIFY2(errors.size() == 2 && errors[1].contains("The next run starts afresh."), finished.err.constData());
    } else {
        // The run's own record has taken the place of the bad one.
        QCOMPARE(errors.size(), 1);
        // A second run that finds the picture unchanged proves it read the record the first run
        // wrote.
        QVERIFY2(runToTheEnd({"--config", config}).out.contains(" Round 1: 0 stored, 1 unchanged, 0 failed\n"),
                 "the record written was not taken up");
    }
}

void TestFetchProgram::failedLastRoundExits4_data()
{
    QTest::addColumn<bool>("serverStopped");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("summary");
    // A failed last round exits 4; an unchanged picture counts as no failure and exits 0.
    QTest::newRow("server stopped") << true << 4 << QByteArray(" Round 1: 0 stored, 0 unchanged, 1 failed\n");
    QTest::newRow("nothing new: not modified")
        << false << 0 << QByteArray(" Round 1: 0 stored, 1 unchanged, 0 failed\n");
}

void TestFetchProgram::failedLastRoundExits4()
{
    QFETCH(bool, serverStopped);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, summary);
    QTemporaryDir dir, images;
    quint16 port = 0;
    if (serverStopped) {
        // The listener is destroyed at the end of this block, so the port was free a moment ago
        // and now refuses connections.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    const QString config = writeOneRoundConfig(dir, images, "1", port);
    if (!serverStopped)
        QCOMPARE(runToTheEnd({"--config", config}).exitCode, 0); // stores the picture
    const Finished finished = runToTheEnd({"--config", config});
    QCOMPARE(finished.exitCode, exitCode);
    QVERIFY2(finished.out.contains(summary), finished.out.constData());
    // A failure line goes to standard error only in the failing row.
    QCOMPARE(finished.err.contains(" KENX -- Failed "), serverStopped);
    QVERIFY2(finished.out.contains(" Finished after 1 round\n"), finished.out.constData());
}

// Whatever a server puts in its Last-Modified, standard output stays text:
// control characters are printed escaped, and a header holding a NUL byte is no
// reply at all (the HTTP engine refuses it), so it never reaches a line.
void TestFetchProgram::serverTextIsPrintedEscaped_data()
{
    QTest::addColumn<QByteArray>("lastModified");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("files");
    // sizeof - 1 drops the array's terminating NUL, so the header value ends with "1m".
    static const char escapes[] = "Tue, 15 Nov 1994 08:12:31 GMT\x1b]0;owned\x07\x1b[2J\x9b"
                                  "1m";
    QTest::newRow("escape sequences, a bell and a C1 byte")
        << QByteArray(escapes, sizeof escapes - 1) << 0
        << QByteArray(" KENX ... Tue, 15 Nov 1994 08:12:31 GMT\\x1b]0;owned\\x07\\x1b[2J\\x9b1m -  #1\n")
        << QStringList{"KENX1.gif"};
    // Here the explicit length keeps the NUL inside the value, which the HTTP engine then refuses
    // as a reply.
    static const char nul[] = "Tue, 15 Nov 1994 08:12:31 GMT\x1b[2J\0\x07";
    QTest::newRow("a NUL byte") << QByteArray(nul, sizeof nul - 1) << 4 << QByteArray(" KENX -- Failed bad reply\n")
                                << QStringList();
}

void TestFetchProgram::serverTextIsPrintedEscaped()
{
    QFETCH(QByteArray, lastModified);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, line);
    QFETCH(QStringList, files);
    QTemporaryDir dir, images;
    // The value goes to the server in hex, so its raw bytes reach the header unchanged; count=1
    // limits it to one reply.
    QCOMPARE(m_server.control("misbehave?path=KENX&mode=lastmodified&count=1&hex=" + lastModified.toHex()),
             QByteArray("ok\n"));
    const Finished finished = runToTheEnd({"--config", writeOneRoundConfig(dir, images)});
    QCOMPARE(finished.exitCode, exitCode);
    // On failure the output is shown percent-encoded, control bytes included, with the listed
    // punctuation kept readable.
    QVERIFY2(finished.out.contains(line), finished.out.toPercentEncoding(" \n,.:;#-/[]\\").constData());
    for (const QByteArray &printed : {finished.out, finished.err}) {
        for (const char control : {'\x1b', '\x07', '\0', '\r'})
            QVERIFY(!printed.contains(control));
        // fromUtf8 replaces invalid sequences, so the round trip equals the original only if every
        // byte was valid UTF-8; a raw C1 byte such as the 0x9b above would fail this.
        QVERIFY(QString::fromUtf8(printed).toUtf8() == printed); // valid UTF-8 throughout
    }
    QCOMPARE(everyFile(images.path()), files);
}

// As the service runs it: one round a run, and a new run after each, until
// SIGTERM. Rounds 0 minutes apart start a second apart, a pause that passes at once.
void TestFetchProgram::untilStoppedBeginsAnewAfterTheLastRound()
{
    QTemporaryDir dir, images;
    QProcess process;
    // Minutes "0" makes each new run begin as soon as the quick build lets it.
    start(process, QUICK_FETCH_PROGRAM, {"--until-stopped", "--config", writeOneRoundConfig(dir, images, "1", 0, "0")});
    QByteArray out;
    // Two "last round" lines show that one run followed another inside the same process.
    QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).count("Round 1 was a run's last") >= 2, 30000);
    QCOMPARE(process.state(), QProcess::Running);
    QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
    out += process.readAllStandardOutput();
    QVERIFY2(out.endsWith(" Stopped by SIGTERM\n"), out.constData());
    QVERIFY(m_server.requests().size() >= 3);
    // One file only: later runs found the picture unchanged and stored nothing.
    QCOMPARE(everyFile(images.path()), QStringList{"KENX1.gif"});
}

// SIGKILL, as a crash or the out-of-memory killer would: the next start (the
// unit's restart) goes on from the picture stored before it.
void TestFetchProgram::killedRunIsTakenUpByTheNext()
{
    QTemporaryDir dir, images;
    const QString config = writeOneRoundConfig(dir, images, "1", 0, "0");
    QProcess process;
    start(process, QUICK_FETCH_PROGRAM, {"--until-stopped", "--config", config});
    // Killed once the round's record is saved (a kill before it is
    // test_fetch_kills' case: the folder then says where the sequence stands).
    QByteArray out;
    // " Round 1: 1 stored" is awaited because the record is saved by then, as the comment above
    // says.
    QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains(" Round 1: 1 stored"), 20000);
    // QProcess::kill sends SIGKILL, so no handler in the program runs.
    process.kill();
    QVERIFY(process.waitForFinished(10000));
    const QString lm = m_server.stats().value("lastModified").toString();
    // Counted after the kill, so the check below sees only the next run's request.
    const int before = m_server.requests().size();

    const Finished next = runToTheEnd({"--config", config});
    QCOMPARE(next.exitCode, 0);
    // "#1" shows the next run took its sequence from the record the killed run saved.
    QVERIFY2(next.out.contains(" KENX -- Repeat " + lm.right(12).toLatin1() + " #1\n"), next.out.constData());
    const QJsonArray requests = m_server.requests();
    QCOMPARE(requests.size(), before + 1);
    QCOMPARE(requests.last().toObject().value("If-Modified-Since").toString(), lm);
    QCOMPARE(requests.last().toObject().value("status").toInt(), 304);
    QCOMPARE(everyFile(images.path()), QStringList{"KENX1.gif"});
}

// What a writer killed between its write and its rename left goes with the
// next picture; a file of another's stays.
void TestFetchProgram::leftoverTemporaryPictureIsRemoved()
{
    QTemporaryDir dir, images;
    // The leftover name has sixteen hex digits where the other has a word; only the first is
    // expected to go.
    const QString leftover = images.filePath(".stormtap-00000000deadbeef.tmp");
    const QString foreign = images.filePath(".stormtap-mine.tmp");
    // The first 3000 bytes of a real picture: a partial one, like a write cut off before its
    // rename.
    QVERIFY(writeFile(leftover, m_server.image("KENX").left(3000)));
    QVERIFY(writeFile(foreign, "someone else's"));
    const Finished finished = runToTheEnd({"--config", writeOneRoundConfig(dir, images)});
    QCOMPARE(finished.exitCode, 0);
    // The leftover is gone, the other file stays, and the new picture is stored as usual.
    QCOMPARE(everyFile(images.path()), (QStringList{".stormtap-mine.tmp", "KENX1.gif"}));
    QCOMPARE(readFile(foreign), QByteArray("someone else's"));
}

void TestFetchProgram::oneRetrievalPerImageFolder_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the same settings file") << "same";
    QTest::newRow("settings naming the folder through a link") << "linked folder";
    QTest::newRow("a link to the settings file") << "linked settings";
    QTest::newRow("a hard link to the settings file") << "hard link";
    QTest::newRow("the same settings with another state folder") << "state";
}

// Two retrievals storing in one folder would overwrite each other's pictures:
// however the second reaches the folder, it says who writes there, fetches
// nothing and ends with its own status; one storing elsewhere runs.
void TestFetchProgram::oneRetrievalPerImageFolder()
{
    QFETCH(QString, how);
    QTemporaryDir dir, images, second, otherDir, otherImages;
    const QString config = writeOneRoundConfig(dir, images);
    QString secondConfig = second.filePath("GLAVEN.CFG");
    QStringList setting;
    if (how == "same") {
        secondConfig = config;
    } else if (how == "linked folder") {
        QVERIFY(QFile::link(images.path(), second.filePath("linked")));
        // The helper returns the second folder's GLAVEN.CFG path; the comparison confirms the link
        // row uses the file it means to.
        QCOMPARE(writeOneRoundConfig(second, second.filePath("linked")), secondConfig);
    } else if (how == "linked settings") {
        QVERIFY(QFile::link(config, secondConfig));
    } else if (how == "hard link") {
        QCOMPARE(::link(QFile::encodeName(config).constData(), QFile::encodeName(secondConfig).constData()), 0);
    } else {
        secondConfig = config;
        // Same settings file, but records under another state folder: the refusal must not depend
        // on where records are kept.
        setting << "XDG_STATE_HOME=" + second.filePath("state");
    }
    QProcess first;
    start(first, QUICK_FETCH_PROGRAM, {"--until-stopped", "--config", config});
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += first.readAllStandardOutput()).contains(" KENX ... "), 20000);
    // The first run is now between rounds, three minutes apart by default, so any new request
    // would come from the second.
    const qsizetype requestsBefore = m_server.requests().size();

    const Finished refused = runToTheEnd({"--config", secondConfig}, setting);
    // Exit 5 and exactly one line, naming the first process by its pid.
    QCOMPARE(refused.exitCode, 5);
    const QList<QByteArray> lines = refused.err.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(" (process " + QByteArray::number(first.processId()) +
                                    ") is already storing pictures in "),
             refused.err.constData());
    QCOMPARE(m_server.requests().size(), requestsBefore);

    // A third settings file with its own image folder runs while the first is still alive.
    const Finished other = runToTheEnd({"--config", writeOneRoundConfig(otherDir, otherImages)});
    QCOMPARE(other.exitCode, 0);

    QCOMPARE(::kill(pid_t(first.processId()), SIGTERM), 0);
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitCode(), 0);
    // Only the first run's picture is in the shared folder.
    QCOMPARE(everyFile(images.path()), QStringList{"KENX1.gif"});
}

// Defines main(), which runs the private slots in the order they are declared; the member
// definitions after it are unaffected.
QTEST_GUILESS_MAIN(TestFetchProgram)
void TestFetchProgram::keepDaysMustBeANumber_data()
{
    QTest::addColumn<QString>("days");
    QTest::newRow("words") << "two";
    // -1 and 36501 sit one step past zero and past a hundred years of 365 days, 36500.
    QTest::newRow("below 0") << "-1";
    QTest::newRow("past a hundred years") << "36501";
    QTest::newRow("empty") << "";
}

void TestFetchProgram::keepDaysMustBeANumber()
{
    QFETCH(QString, days);
    QTemporaryDir dir, images;
    const Finished finished = runToTheEnd({"--config", writeOneRoundConfig(dir, images), "--keep-days=" + days});
    QCOMPARE(finished.exitCode, 1);
    QVERIFY2(finished.err.contains("--keep-days takes a whole number of days"), finished.err.constData());
    // The option is rejected before anything is fetched, so the folder stays empty.
    QVERIFY(everyFile(images.path()).isEmpty());
}

// The option wins over the days kept beside GLAVEN.CFG; the stored picture
// carries its Last-Modified as its time, as in the window.
void TestFetchProgram::archiveWithTheDaysKept()
{
    QTemporaryDir dir, images;
    const QString config = writeOneRoundConfig(dir, images, "2");
    // Days kept beside GLAVEN.CFG, which --keep-days=1 below overrides.
    QVERIFY(writeFile(dir.filePath("GLAVEN-MORE.CFG"), "KeepDays=0\r\n"));
    // Two time-stamped KENX files from earlier days and one numbered file, each one byte long.
    for (const char *name : {"KENX_20000101_000000.gif", "KENX_20000102_000000.gif", "KENX1.gif"})
        QVERIFY(writeFile(images.filePath(name), "x"));
    const Finished finished = runToTheEnd({"--config", config, "--keep-days=1"});
    QCOMPARE(finished.exitCode, 0);
    const QString lastModified = m_server.stats().value("lastModified").toString();
    // QLocale::c() parses English day and month names whatever the system locale is.
    const QDateTime time = QLocale::c().toDateTime(lastModified, "ddd, dd MMM yyyy hh:mm:ss 'GMT'");
    QVERIFY(time.isValid());
    // "Tue, 15 Nov 1994 08:12:31 GMT" would give KENX_19941115_081231.gif.
    const QString today = "KENX_" + time.toString("yyyyMMdd_HHmmss") + ".gif";
    // Pruned before the round's fetch: the newest of KENX then stays.
    QCOMPARE(everyFile(images.path()), (QStringList{"KENX1.gif", "KENX_20000102_000000.gif", today}));
    // toDateTime gives local time; the same date and time fields are taken as UTC here, because
    // the header's time is GMT.
    QCOMPARE(QFileInfo(images.filePath(today)).lastModified().toUTC(), QDateTime(time.date(), time.time(), Qt::UTC));
}

#include "test_fetch_program.moc"
