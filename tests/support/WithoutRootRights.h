#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Root may write into any folder, so a check of what a read-only folder does
// means nothing as root. Run as root, such a test function runs again in a child
// process as user nobody (through setpriv) and takes over the child's verdict.
struct ChildVerdict {
    enum Outcome { Passed, Failed, Skipped } outcome;
    QString output;
};

// A home and XDG folders that user nobody owns, in place of this process's,
// which nobody may not write to.
inline bool giveNobodyItsOwnFolders(const QTemporaryDir &world, const passwd *nobody, QProcessEnvironment *environment)
{
    const QList<QPair<QString, QString>> folders{
        {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_STATE_HOME", "state"},
        {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"},   {"XDG_RUNTIME_DIR", "runtime"}};
    if (!world.isValid() || ::chown(QFile::encodeName(world.path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
        return false;
    for (const auto &[variable, name] : folders) {
        const QByteArray path = QFile::encodeName(world.filePath(name));
        if (::mkdir(path.constData(), 0700) != 0 || ::chown(path.constData(), nobody->pw_uid, nobody->pw_gid) != 0)
            return false;
        environment->insert(variable, world.filePath(name));
    }
    return true;
}

// The SKIP line of a child's output, as the one-line reason of the skip here.
inline QString skipReason(const QString &output)
{
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("SKIP   :")))
            return QStringLiteral("as user nobody: ") + line.mid(8).trimmed();
    return QStringLiteral("as user nobody: skipped");
}

inline ChildVerdict runThisTestAsNobody()
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const passwd *nobody = ::getpwnam("nobody");
    if (setpriv.isEmpty() || !nobody)
        return {ChildVerdict::Skipped, QStringLiteral("running as root, and there is no setpriv or no user nobody")};

    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        function += QLatin1Char(':') + QString::fromLocal8Bit(QTest::currentDataTag());
    QTemporaryDir world;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!giveNobodyItsOwnFolders(world, nobody, &environment))
        return {ChildVerdict::Failed, QStringLiteral("cannot make folders for user nobody in ") + QDir::tempPath()};
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(QDir::tempPath());
    child.start(setpriv, {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                          QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                          QStringLiteral("--"), QCoreApplication::applicationFilePath(), function});
    if (!child.waitForFinished(60000))
        return {ChildVerdict::Failed, QStringLiteral("the child as nobody did not finish")};
    const QString output = QString::fromLocal8Bit(child.readAll());
    // 126 and 127: nobody cannot reach the test program (a build below /root).
    if (child.exitStatus() == QProcess::NormalExit && (child.exitCode() == 126 || child.exitCode() == 127))
        return {ChildVerdict::Skipped, QStringLiteral("user nobody cannot reach this test program ") +
                                           QCoreApplication::applicationFilePath()};
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {ChildVerdict::Failed, output};
    if (output.contains(QLatin1String("SKIP   :")))
        return {ChildVerdict::Skipped, skipReason(output)};
    return {ChildVerdict::Passed, output};
}

// The first line of such a test function: as root it hands the function to the
// child and ends; otherwise the function goes on here.
#define STORMTAP_RUN_WITHOUT_ROOT_RIGHTS()                                                                             \
    do {                                                                                                               \
        if (::geteuid() == 0) {                                                                                        \
            const ChildVerdict verdict = runThisTestAsNobody();                                                        \
            if (verdict.outcome == ChildVerdict::Skipped)                                                              \
                QSKIP(qPrintable(verdict.output));                                                                     \
            QVERIFY2(verdict.outcome == ChildVerdict::Passed, qPrintable(verdict.output));                             \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)
