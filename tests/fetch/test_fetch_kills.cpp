// stormtap-fetch --parallel killed at every step of a round that rotates, then
// started again: each entry's nine files end up holding its last nine pictures,
// in order, each once, whatever the resume record had caught up with. And the
// order in which a round's pictures become durable: synced together, off the
// round, before the record and the round's summary name them.

#include "FetchConfig.h"
#include "RadarServer.h"
#include "ServerEnvironment.h"
#include "TemporaryHome.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <functional>

class TestFetchKills : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_home.dir.isValid());
        QVERIFY(m_server.start({"--user", "demo", "--password", "secret", "--interval-seconds", "36000"}));
    }
    void killAtAnyStepOfAFastRound();
    void killAtAnyStepOfAStoreLosesNothing_data();
    void killAtAnyStepOfAStoreLosesNothing();
    void picturesAreSyncedBeforeTheRecordAndTheSummary_data();
    void picturesAreSyncedBeforeTheRecordAndTheSummary();
    void killBeforeTheFlushLosesNoStoredPicture_data() { picturesAreSyncedBeforeTheRecordAndTheSummary_data(); }
    void killBeforeTheFlushLosesNoStoredPicture();
    void stopDuringASlowSyncEndsWithTheRecordOfWhatIsDurable_data()
    {
        picturesAreSyncedBeforeTheRecordAndTheSummary_data();
    }
    void stopDuringASlowSyncEndsWithTheRecordOfWhatIsDurable();

private:
    struct Ended {
        int exitCode = -1;       // -1 when it did not end by itself
        QList<QByteArray> lines; // its own lines and, when printed, the calls
    };
    Ended runWatched(const QString &program, const QStringList &arguments, int dieBefore, const QString &images,
                     bool printCalls = false, const QString &stateHome = QString())
    {
        QProcess process;
        QProcessEnvironment environment = serverEnvironment();
        if (dieBefore > 0 || printCalls) {
            environment.insert("STORMTAP_DIE_IN", images + "/");
            environment.insert("STORMTAP_DIE_BEFORE", QString::number(dieBefore));
        }
        if (printCalls)
            environment.insert("STORMTAP_PRINT_CALLS", "1");
        if (!stateHome.isEmpty())
            environment.insert("XDG_STATE_HOME", stateHome);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        Ended ended;
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return ended;
        ended.exitCode = process.exitCode();
        ended.lines = process.readAllStandardOutput().split('\n');
        return ended;
    }
    int run(const QString &program, const QString &config, int dieBefore = 0, const QString &images = QString())
    {
        return runWatched(program, {"--quiet", "--parallel", "--config", config}, dieBefore, images).exitCode;
    }
    QString writeThreeEntries(const QTemporaryDir &dir, const QTemporaryDir &images)
    {
        FetchConfig settings;
        settings.port = m_server.port;
        settings.rounds = "1";
        settings.imageDirectory = images.path();
        const QString config = dir.filePath("GLAVEN.CFG");
        writeFile(config, settings.bytes());
        return config;
    }

    TemporaryHome m_home;
    RadarServer m_server;
};

void TestFetchKills::killAtAnyStepOfAFastRound()
{
    QTemporaryDir dir, images;
    FetchConfig settings;
    settings.port = m_server.port;
    settings.rounds = "1";
    settings.imageDirectory = images.path();
    const QString config = dir.filePath("GLAVEN.CFG");
    QVERIFY(writeFile(config, settings.bytes("\"KENX\"\r\n\"Albany, NY     Base Reflectivity\"\r\n0\r\n"
                                             "\"KENXanbv.gif\"\r\n\"Albany, NY     Base Velocity\"\r\n1\r\n")));
    const QStringList paths{"KENX", "KENXanbv.gif"};
    const QStringList prefixes{"KENX", "KENXanb"};
    QList<QList<QByteArray>> pictures(paths.size()); // each entry's, oldest first
    const auto newPictures = [&] {
        QVERIFY(!m_server.control("advance?seconds=60").isEmpty());
        for (int e = 0; e < paths.size(); ++e)
            pictures[e] << m_server.image(paths[e]);
    };

    // Nine runs fill files 1 to 9; from then on every new picture rotates.
    for (int i = 0; i < 9; ++i) {
        newPictures();
        QCOMPARE(run(QUICK_FETCH_PROGRAM, config), 0);
    }
    for (int dieBefore = 1;; ++dieBefore) {
        newPictures();
        const int killed = run(FAULTY_FETCH_PROGRAM, config, dieBefore, images.path());
        QVERIFY2(killed == 86 || killed == 0, qPrintable(QString::number(killed)));
        QCOMPARE(run(QUICK_FETCH_PROGRAM, config), 0);

        const QString step =
            killed == 0 ? QStringLiteral("once the round was over") : QStringLiteral("before step %1").arg(dieBefore);
        for (int e = 0; e < paths.size(); ++e) {
            for (int slot = 1; slot <= 9; ++slot) {
                const QString name = prefixes[e] + QString::number(slot) + ".gif";
                QVERIFY2(readFile(images.filePath(name)) == pictures[e][pictures[e].size() - 10 + slot],
                         qPrintable(step + ": " + name + " is not the picture it should be"));
            }
        }
        // Besides the pictures, at most the empty file of a writer killed right
        // after making it: it is given a minute (it may be a live writer's before
        // its lock) and goes with a later round.
        QStringList left = QDir(images.path()).entryList(QDir::Files | QDir::Hidden);
        left.erase(std::remove_if(left.begin(), left.end(),
                                  [&](const QString &name) {
                                      return name.startsWith(".stormtap-") && name.endsWith(".tmp") &&
                                             QFileInfo(images.filePath(name)).size() == 0;
                                  }),
                   left.end());
        QVERIFY2(left.size() == 18, qPrintable(step + ": " + left.join(' ')));
        if (killed == 0)
            break;
        QVERIFY(dieBefore < 100);
    }
}

void TestFetchKills::killAtAnyStepOfAStoreLosesNothing_data()
{
    QTest::addColumn<QByteArray>("naming");
    QTest::addColumn<QStringList>("mode");
    QTest::addColumn<bool>("samePictureNext");
    for (const auto &[naming, name] : {std::pair{"1", "numbered"}, {"0", "time stamp"}, {"2", "date and time"}}) {
        for (const bool same : {false, true}) {
            const char *next = same ? "the same picture next" : "a newer picture next";
            QTest::addRow("%s, one after the other, %s", name, next) << QByteArray(naming) << QStringList() << same;
            QTest::addRow("%s, side by side, %s", name, next)
                << QByteArray(naming) << QStringList{"--parallel"} << same;
        }
    }
}

// A run that stores one picture is killed before each change it makes on the
// disk, its picture's and its record's alike; the next run gets a newer
// picture, or first the same one again. Whatever the record had caught up
// with when the kill came, the folder then holds every picture once (numbered
// ones in their order), and the killed run's picture whenever its line said
// it was stored.
void TestFetchKills::killAtAnyStepOfAStoreLosesNothing()
{
    QFETCH(QByteArray, naming);
    QFETCH(QStringList, mode);
    QFETCH(bool, samePictureNext);
    for (int dieBefore = 1;; ++dieBefore) {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir("images"));
        const QString images = root.filePath("images");
        const QString stateHome = root.filePath("state");
        FetchConfig settings;
        settings.port = m_server.port;
        settings.rounds = "1";
        settings.naming = naming;
        settings.imageDirectory = images;
        const QString config = root.filePath("GLAVEN.CFG");
        QVERIFY(writeFile(config, settings.bytes(FetchConfig::OneEntry)));
        const QStringList arguments = mode + QStringList{"--config", config};
        QList<QByteArray> sent;
        const auto newPicture = [&] {
            QVERIFY(!m_server.control("advance?seconds=60").isEmpty());
            sent << m_server.image("KENX");
        };
        const auto runToTheEnd = [&] {
            QCOMPARE(runWatched(QUICK_FETCH_PROGRAM, arguments, 0, QString(), false, stateHome).exitCode, 0);
        };

        newPicture();
        runToTheEnd();
        newPicture();
        const Ended killed = runWatched(FAULTY_FETCH_PROGRAM, arguments, dieBefore, root.path(), false, stateHome);
        QVERIFY2(killed.exitCode == 86 || killed.exitCode == 0, qPrintable(QString::number(killed.exitCode)));
        const bool said = std::any_of(killed.lines.begin(), killed.lines.end(),
                                      [](const QByteArray &line) { return line.contains(" KENX ... "); });
        if (samePictureNext)
            runToTheEnd();
        newPicture();
        runToTheEnd();

        const QString step = killed.exitCode == 0 ? QStringLiteral("once the run was over")
                                                  : QStringLiteral("killed before step %1").arg(dieBefore);
        const QStringList names = QDir(images).entryList(QDir::Files, QDir::Name);
        QList<int> held; // which picture each file holds (-1: none sent), by name
        QStringList seen{step + ":"};
        for (const QString &name : names) {
            held << int(sent.indexOf(readFile(QDir(images).filePath(name))));
            seen << name + " holds " + QString::number(held.last());
        }
        QList<int> sorted = held;
        std::sort(sorted.begin(), sorted.end());
        const bool everyPicture = sorted == QList<int>{0, 1, 2};
        QVERIFY2(everyPicture || (!said && !samePictureNext && sorted == QList<int>{0, 2}), qPrintable(seen.join(' ')));
        if (naming == "1") {
            const QStringList numbered = QStringList{"KENX1.gif", "KENX2.gif", "KENX3.gif"}.mid(0, held.size());
            QVERIFY2(names == numbered && held == sorted, qPrintable(seen.join(' ')));
        }
        if (killed.exitCode == 0)
            break;
        QVERIFY(dieBefore < 100);
    }
}

void TestFetchKills::picturesAreSyncedBeforeTheRecordAndTheSummary_data()
{
    QTest::addColumn<QStringList>("mode");
    QTest::newRow("one after the other") << QStringList();
    QTest::newRow("side by side") << QStringList{"--parallel"};
}

// Each picture is renamed into place unsynced; the pictures and their names are
// synced together (their file system) before the resume record is replaced and
// before the round's summary line.
void TestFetchKills::picturesAreSyncedBeforeTheRecordAndTheSummary()
{
    QFETCH(QStringList, mode);
    QTemporaryDir dir, images;
    QVERIFY(!m_server.control("advance?seconds=60").isEmpty());
    const QString config = writeThreeEntries(dir, images);
    // The record kept inside the watched folder, so that its sync is seen.
    const Ended watched = runWatched(FAULTY_FETCH_PROGRAM, mode + QStringList{"--config", config}, 0, images.path(),
                                     true, images.filePath("state"));
    QCOMPARE(watched.exitCode, 0);
    const QList<QByteArray> &lines = watched.lines;
    const auto firstLine = [&](const std::function<bool(const QByteArray &)> &is) {
        for (int i = 0; i < lines.size(); ++i) {
            if (is(lines[i]))
                return i;
        }
        return -1;
    };
    const auto lastLine = [&](const std::function<bool(const QByteArray &)> &is) {
        for (int i = int(lines.size()) - 1; i >= 0; --i) {
            if (is(lines[i]))
                return i;
        }
        return -1;
    };
    const QByteArray all = lines.join('\n');
    const int summary = firstLine([](const QByteArray &line) { return line.contains("Round 1: 3 stored"); });
    const int synced = lastLine([](const QByteArray &line) { return line == "syncfs ."; });
    QVERIFY2(summary >= 0 && synced >= 0, all.constData());
    // No picture is synced on its own.
    QVERIFY2(firstLine([](const QByteArray &line) { return line.startsWith("fsync K"); }) < 0 &&
                 firstLine([](const QByteArray &line) { return line.startsWith("fsync .stormtap-"); }) < 0,
             all.constData());
    // The record is replaced (its own sync, written as a nameless file and
    // linked in place) in the middle of a round too, after a flush, beside the
    // next picture's store: every picture it counts was named before a sync
    // began. When the round's summary is printed, every picture named is synced.
    const QHash<QString, QByteArray> pictureOf{
        {"KENX", "KENX1.gif"}, {"KENXanbv.gif", "KENXanb1.gif"}, {"KABRxn1r.gif", "KABRxn11.gif"}};
    QSet<QByteArray> named, durable;
    int recordSaves = 0;
    QByteArray lastSaved;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.startsWith("rename .stormtap-") && !line.contains(" state/")) {
            named.insert(line.mid(line.lastIndexOf(' ') + 1));
        } else if (line == "syncfs .") {
            durable.unite(named);
            named.clear();
        } else if (line.startsWith("fsync state/stormtap/") && line.contains('\t')) {
            ++recordSaves;
            // Saved only when it says something new: the disk pays two syncs a save.
            const QByteArray saved = line.mid(line.indexOf('\t') + 1);
            QVERIFY2(saved != lastSaved, qPrintable(QString::number(i) + "\n" + all));
            lastSaved = saved;
            const QJsonArray entries = QJsonDocument::fromJson(saved).object().value("entries").toArray();
            QVERIFY2(entries.size() == 3, line.constData());
            for (const QJsonValue entry : entries) {
                if (entry.toObject().value("lastModified").toString().isEmpty())
                    continue; // nothing stored for it yet
                const QByteArray picture = pictureOf.value(entry.toObject().value("imagePath").toString());
                QVERIFY2(durable.contains(picture), qPrintable(QString::number(i) + " " + picture + "\n" + all));
            }
        } else if (i == summary) {
            QVERIFY2(named.isEmpty(), all.constData());
        }
    }
    QVERIFY2(recordSaves > 0, all.constData());
    QVERIFY2(named.isEmpty() && synced < summary, all.constData());
    for (const QByteArray name : {"KENX1.gif", "KENXanb1.gif", "KABRxn11.gif"}) {
        const int renamed = lastLine(
            [&](const QByteArray &line) { return line.startsWith("rename .stormtap-") && line.endsWith(" " + name); });
        QVERIFY2(renamed >= 0 && renamed < synced, qPrintable(name + "\n" + all));
    }
}

// Killed after pictures were stored but before any was synced: every picture a
// line called stored is in its place, whole, and the next run loses none.
void TestFetchKills::killBeforeTheFlushLosesNoStoredPicture()
{
    QFETCH(QStringList, mode);
    QTemporaryDir dir, images, stateHome;
    QVERIFY(!m_server.control("advance?seconds=60").isEmpty());
    const QString config = writeThreeEntries(dir, images);
    // Where the first sync comes: learnt from a run that prints its calls.
    QTemporaryDir countingDir, countingImages;
    const Ended counting =
        runWatched(FAULTY_FETCH_PROGRAM, mode + QStringList{"--config", writeThreeEntries(countingDir, countingImages)},
                   0, countingImages.path(), true, stateHome.filePath("counting"));
    QCOMPARE(counting.exitCode, 0);
    int calls = 0;
    int firstSync = 0;
    for (const QByteArray &line : counting.lines) {
        if (line.startsWith("rename ") || line.startsWith("unlink ") || line.startsWith("fsync ") ||
            line.startsWith("syncfs "))
            ++calls;
        if (firstSync == 0 && (line.startsWith("fsync ") || line.startsWith("syncfs ")))
            firstSync = calls;
    }
    QVERIFY(firstSync > 1);

    const Ended killed = runWatched(FAULTY_FETCH_PROGRAM, mode + QStringList{"--config", config}, firstSync,
                                    images.path(), false, stateHome.path());
    QCOMPARE(killed.exitCode, 86);
    QStringList stored;
    const QList<QPair<QByteArray, QString>> entries{
        {"KENX", "KENX1.gif"}, {"KENXanb", "KENXanb1.gif"}, {"KABRxn1", "KABRxn11.gif"}};
    const QList<QByteArray> paths{"KENX", "KENXanbv.gif", "KABRxn1r.gif"};
    for (int e = 0; e < entries.size(); ++e) {
        const bool said = std::any_of(killed.lines.begin(), killed.lines.end(), [&](const QByteArray &line) {
            return line.contains(" " + entries[e].first + " ... ");
        });
        if (!said)
            continue;
        stored << entries[e].second;
        QCOMPARE(readFile(images.filePath(entries[e].second)), m_server.image(paths[e]));
    }
    QVERIFY(!stored.isEmpty());

    const Ended next =
        runWatched(QUICK_FETCH_PROGRAM, mode + QStringList{"--config", config}, 0, QString(), false, stateHome.path());
    QCOMPARE(next.exitCode, 0);
    for (int e = 0; e < entries.size(); ++e)
        QCOMPARE(readFile(images.filePath(entries[e].second)), m_server.image(paths[e]));
    QCOMPARE(QDir(images.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

QTEST_GUILESS_MAIN(TestFetchKills)
// SIGTERM while the disk takes far longer than the stop's grace to sync: the
// program ends by itself, with its own last lines, and its record names no
// picture the sync had not finished; the next run stores the rest once.
void TestFetchKills::stopDuringASlowSyncEndsWithTheRecordOfWhatIsDurable()
{
    QFETCH(QStringList, mode);
    QTemporaryDir dir, images, stateHome;
    QVERIFY(!m_server.control("advance?seconds=60").isEmpty());
    const QString config = writeThreeEntries(dir, images);
    QProcess process;
    QProcessEnvironment environment = serverEnvironment();
    environment.insert("XDG_STATE_HOME", stateHome.path());
    environment.insert("STORMTAP_DIE_IN", images.path() + "/");
    environment.insert("STORMTAP_SLOW_SYNC_MS", "60000"); // longer than the test's own patience
    process.setProcessEnvironment(environment);
    process.start(FAULTY_FETCH_PROGRAM, mode + QStringList{"--config", config});
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("KABRxn1 ... "), 20000);
    QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
    QVERIFY(process.waitForFinished(20000));
    out += process.readAllStandardOutput();
    // Ended by itself (the grace's own kill would end it by the signal).
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(out.contains("Warning: stopped while the last pictures were still being synced") &&
                 out.contains("Stopped by SIGTERM"),
             out.constData());
    // No sync ended: the record, if any, names no picture.
    const QStringList records = QDir(stateHome.filePath("stormtap")).entryList(QDir::Files);
    for (const QString &record : records) {
        const QJsonArray entries = QJsonDocument::fromJson(readFile(stateHome.filePath("stormtap/" + record)))
                                       .object()
                                       .value("entries")
                                       .toArray();
        for (const QJsonValue entry : entries)
            QVERIFY2(entry.toObject().value("lastModified").toString().isEmpty(), qPrintable(record));
    }
    // The next run stores each picture once, in the names the stopped run gave them.
    const Ended next =
        runWatched(FAULTY_FETCH_PROGRAM, mode + QStringList{"--config", config}, 0, QString(), false, stateHome.path());
    QCOMPARE(next.exitCode, 0);
    QStringList names = QDir(images.path()).entryList(QDir::Files);
    names.sort();
    QCOMPARE(names, (QStringList{"KABRxn11.gif", "KENX1.gif", "KENXanb1.gif"}));
}

#include "test_fetch_kills.moc"
