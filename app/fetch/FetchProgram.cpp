/*
 * Sets up and runs stormtap-fetch, the windowless retrieval. It parses the command line, writes to
 * standard output and standard error through a FetchLog, sends Qt's own warnings into that log,
 * and leaves the rest to a configured FetchRun, whose exit status it returns. setUpFetchProcess
 * must run before the QCoreApplication exists, and runFetchProgram after it. The file-scope
 * messageLog pointer is shared by runFetchProgram and the message handler, and it is set only
 * while the log exists.
 */
#include "FetchProgram.h"

#include "FetchLog.h"
#include "FetchRun.h"
#include "IdleMemory.h"
#include "ParallelOption.h"
#include "PrintableText.h"
#include "StopSignals.h"
#include "config/ConfigLocation.h"
#include "config/MoreSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace stormtap {

namespace {

// Null whenever no log exists, so that messages then go straight to stderr.
FetchLog *messageLog = nullptr;

void logMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug and info messages are dropped; only warnings and worse are printed.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    // A warning raised while printing one is not printed through the log again.
    static bool printing = false;
    // If the log's own write raises a Qt warning, that warning goes straight to stderr instead of
    // re-entering the log without end.
    if (messageLog && !printing) {
        printing = true;
        messageLog->warning(message);
        printing = false;
    } else {
        std::fprintf(stderr, "%s\n", qUtf8Printable(printableText(message)));
    }
    // A fatal message must end the process, so it aborts after printing.
    if (type == QtFatalMsg)
        std::abort();
}

// The same device and inode mean the same open file, for example both streams sent to one terminal
// or redirected to one file.
bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// systemd names the journal's stream as "device:inode" in JOURNAL_STREAM.
bool isJournal(const struct stat &file)
{
    // A value such as "8:12345" is split at the colon and compared with the device and inode of
    // the stat passed in.
    const QList<QByteArray> parts = qgetenv("JOURNAL_STREAM").split(':');
    return parts.size() == 2 && parts[0].toULongLong() == quint64(file.st_dev) &&
           parts[1].toULongLong() == quint64(file.st_ino);
}

} // namespace

void setUpFetchProcess()
{
    keepHeapForTheRound();
    // Set only when unset, so any value the user gave, even an empty one, is left as it is.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

int runFetchProgram(Clock &clock)
{
    // First of all, so that a stop request during start-up does not kill the process.
    StopSignals stopSignals;

    const QString defaultConfig = configFilePath(QCoreApplication::applicationDirPath());
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fetches the radar pictures of Stormtap's fetch list without a window: the same rounds, "
                       "requests, checks and files as Stormtap's Retrieve button. Every line it prints starts with "
                       "the local date and time; failures go to standard error as well, and each round ends with a "
                       "line of how many pictures were stored, unchanged and failed. Control characters a server "
                       "sends are printed escaped (\\x1b).\n\n"
                       "Run by hand (or from cron), it makes GLAVEN.CFG's number of rounds and ends; with "
                       "--until-stopped, as the systemd unit runs it, it begins anew after the last round and goes on "
                       "until it is stopped. Each run goes on from the last one: it asks only for pictures newer than "
                       "those stored, and sequence numbers go on where they stopped. What it remembers lies in "
                       "$XDG_STATE_HOME/stormtap (~/.local/state/stormtap).\n\n"
                       "SIGINT and SIGTERM stop it like STOP.\n"
                       "Exit status: 0 when the last round is over or it was stopped, 2 when GLAVEN.CFG cannot be "
                       "used, 3 when the WWW Server rejects the user name and password, 4 when the last round is "
                       "over but at least one of its fetches failed (another server than the WWW Server asking "
                       "for a password among them), 5 when another stormtap-fetch or Stormtap's window is already "
                       "storing pictures in the same image directory (1 for a wrong command line)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configOption(
        {QStringLiteral("c"), QStringLiteral("config")},
        QStringLiteral("Read the settings and the fetch list from FILE instead of %1.")
            .arg(QDir::toNativeSeparators(defaultConfig)),
        QStringLiteral("FILE"));
    const QCommandLineOption quietOption({QStringLiteral("q"), QStringLiteral("quiet")},
                                         QStringLiteral("Print failures only."));
    const QCommandLineOption untilStoppedOption(
        QStringLiteral("until-stopped"),
        QStringLiteral("Begin anew after the last round, whatever their number, until stopped (as a service)."));
    parser.addOption(configOption);
    parser.addOption(quietOption);
    parser.addOption(untilStoppedOption);
    const QCommandLineOption keepDaysOption(
        QStringLiteral("keep-days"),
        QStringLiteral("With \"Date and time\" names: keep only the pictures of the last N days, removing older ones "
                       "once a round (never the newest of an entry); 0 keeps all. Without it, the days kept saved "
                       "beside GLAVEN.CFG count."),
        QStringLiteral("N"));
    parser.addOption(keepDaysOption);
    const ParallelOption parallel;
    parser.addOption(parallel.option());
    // withDefaultNumber rewrites the arguments first; process prints help or version, or reports
    // an unknown option, and ends the program itself.
    parser.process(ParallelOption::withDefaultNumber(QCoreApplication::arguments()));
    // Positional arguments are refused with status 1, the documented status for a wrong command
    // line.
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "%s: unexpected argument '%s'; see --help\n",
                     qUtf8Printable(QCoreApplication::applicationName()),
                     qUtf8Printable(parser.positionalArguments().first()));
        return 1;
    }
    std::optional<int> keepDays;
    if (parser.isSet(keepDaysOption)) {
        keepDays = parseKeepDays(parser.value(keepDaysOption));
        // A blank value is refused here even if parseKeepDays would accept it.
        if (!keepDays || parser.value(keepDaysOption).trimmed().isEmpty()) {
            std::fprintf(stderr, "%s: --keep-days takes a whole number of days from 0 to %d; see --help\n",
                         qUtf8Printable(QCoreApplication::applicationName()), MostKeepDays);
            return 1;
        }
    }
    QString parallelProblem;
    const int connections = parallel.connections(parser, &parallelProblem);
    // A negative count means the option was refused, and parallelProblem then holds the reason.
    if (connections < 0) {
        std::fprintf(stderr, "%s: %s; see --help\n", qUtf8Printable(QCoreApplication::applicationName()),
                     qUtf8Printable(parallelProblem));
        return 1;
    }

    // Unbuffered: every line leaves at once, in one write.
    QFile out, err;
    // Opened on the existing descriptors, so redirections made by the caller or by systemd are
    // kept.
    out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    FetchLog log(out, err, clock);
    log.setQuiet(parser.isSet(quietOption));
    struct stat outFile = {};
    struct stat errFile = {};
    // Same destination and journal marking are decided only when both fstat calls succeed;
    // otherwise the log keeps its defaults.
    if (fstat(STDOUT_FILENO, &outFile) == 0 && fstat(STDERR_FILENO, &errFile) == 0) {
        log.setSameDestination(sameFile(outFile, errFile));
        // Tested on standard error, the stream that carries the failure mark.
        if (isJournal(errFile))
            log.setFailureMark("<3>");
    }
    // The pointer is set before the handler is installed, so the very first Qt warning already
    // goes through the log.
    messageLog = &log;
    qInstallMessageHandler(logMessage);
    // Printed after the handler is installed, through the log like any other warning.
    if (!stopSignals.isActive())
        log.warning(QStringLiteral("Warning: SIGINT and SIGTERM cannot be caught; they end the program abruptly."));

    // Absolute, so that every message names the file unmistakably.
    const QString configPath =
        QFileInfo(parser.isSet(configOption) ? parser.value(configOption) : defaultConfig).absoluteFilePath();
    FetchRun run(clock, log, configPath);
    run.setProgramDirectory(QCoreApplication::applicationDirPath());
    run.setUntilStopped(parser.isSet(untilStoppedOption));
    run.setParallel(connections);
    run.setKeepDays(keepDays);
    // Each stop signal passes its name on to the run's stop.
    QObject::connect(&stopSignals, &StopSignals::stopRequested, [&run](const QString &name) { run.stop(name); });
    const int status = run.exec();

    // The handler is removed and the pointer cleared before returning, because the log and both
    // files are locals destroyed at return.
    qInstallMessageHandler(nullptr);
    messageLog = nullptr;
    return status;
}

} // namespace stormtap
