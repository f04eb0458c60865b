// stormtap-fetch --parallel killed at every step of a round that rotates, then
// started again: each entry's nine files end up holding its last nine pictures,
// in order, each once, whatever the resume record had caught up with.

#include "FetchConfig.h"
#include "RadarServer.h"
#include "TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

class TestFetchKills : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_home.filePath("state")));
        QVERIFY(m_server.start({"--user", "demo", "--password", "secret", "--interval-seconds", "36000"}));
    }
    void killAtAnyStepOfAFastRound();

private:
    // The exit code, or -1 when it did not end by itself.
    int run(const QString &program, const QString &config, int dieBefore = 0, const QString &images = QString())
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "JOURNAL_STREAM"})
            environment.remove(name);
        if (dieBefore > 0) {
            environment.insert("STORMTAP_DIE_IN", images + "/");
            environment.insert("STORMTAP_DIE_BEFORE", QString::number(dieBefore));
        }
        process.setProcessEnvironment(environment);
        process.start(program, {"--quiet", "--parallel", "--config", config});
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    QTemporaryDir m_home;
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
        QCOMPARE(QDir(images.path()).entryList(QDir::Files | QDir::Hidden).size(), 18);
        if (killed == 0)
            break;
        QVERIFY(dieBefore < 100);
    }
}

QTEST_GUILESS_MAIN(TestFetchKills)
#include "test_fetch_kills.moc"
