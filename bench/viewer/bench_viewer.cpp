// Measures the viewer by hand (never run by the tests):
//   first paint: from process start to the first painted overview, for a
//     collection of 50 entries x 300 time-stamped pictures of about 30 KB,
//     against the same window on an empty folder; each run is a fresh process.
//   loop: processor time of the process while a 30-frame loop plays at 10
//     frames a second.
//   memory: the peak resident size of a process showing the loop of 30
//     pictures of 5000 x 5000 pixels, and one scrolling an overview of 1,000
//     entries to its end, each against a process showing an empty folder.
// The pictures come from the radar server's own painter, so they look and
// compress like the pictures Stormtap stores.

#include "CollectionModel.h"
#include "CollectionSource.h"
#include "LargeGif.h"
#include "LoopView.h"
#include "OverviewView.h"
#include "RadarPainter.h"
#include "ViewerWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace stormtap::viewer;

namespace {

constexpr int Entries = 50;
constexpr int PicturesPerEntry = 300;
constexpr int Runs = 7;
constexpr int OverviewEntries = 1000;
constexpr int LargePictures = 30;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void writeAt(const QString &path, const QByteArray &bytes, const QDateTime &written)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    file.setFileTime(written, QFileDevice::FileModificationTime);
}

// 50 entries of 300 time-stamped pictures each (five hours at one a minute).
// Each entry's pictures share their bytes: reading the folder is what counts.
qint64 makeCollection(const QString &directory)
{
    const RadarPainter painter(QSize(760, 570));
    const QDateTime start = QDateTime::currentDateTime().addSecs(-6 * 3600);
    qint64 bytes = 0;
    for (int entry = 0; entry < Entries; ++entry) {
        const QString prefix = QStringLiteral("K%1xn1").arg(entry, 3, 10, QLatin1Char('0'));
        const QByteArray picture = painter.paint(prefix.toLatin1(), quint64(entry));
        for (int minute = 0; minute < PicturesPerEntry; ++minute) {
            const QString name = QStringLiteral("%1_%2%3.gif")
                                     .arg(prefix)
                                     .arg(minute / 60, 2, 10, QLatin1Char('0'))
                                     .arg(minute % 60, 2, 10, QLatin1Char('0'));
            writeAt(QDir(directory).filePath(name), picture, start.addSecs(minute * 60 + entry));
            bytes += picture.size();
        }
    }
    return bytes;
}

// One entry of 30 valid pictures of 5000 x 5000 pixels in small files.
qint64 makeLargePictures(const QString &directory)
{
    const QByteArray picture = largeGif(QSize(5000, 5000));
    const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
    for (int i = 1; i <= LargePictures; ++i)
        writeAt(QDir(directory).filePath(QStringLiteral("KBIG_%1.gif").arg(1000 + i)), picture, start.addSecs(60 * i));
    return picture.size();
}

// 1,000 entries of one radar picture each.
void makeWideOverview(const QString &directory)
{
    const RadarPainter painter(QSize(760, 570));
    const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
    for (int entry = 0; entry < OverviewEntries; ++entry) {
        const QString prefix = QStringLiteral("W%1").arg(entry, 4, 10, QLatin1Char('0'));
        writeAt(QDir(directory).filePath(prefix + QStringLiteral("1.gif")), painter.paint(prefix.toLatin1(), 1),
                start.addSecs(entry));
    }
}

// The peak resident size of this process, in MiB.
double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

// Reports the first paint of the overview, then the first paint once every
// tile has its picture, in ms since `startNs`; then quits.
class PaintWatch : public QObject {
public:
    PaintWatch(ViewerWindow *window, qint64 startNs) : m_window(window), m_startNs(startNs) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Let the paint happen, then take the time.
            watched->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);
            watched->installEventFilter(this);
            const double ms = double(monotonicNs() - m_startNs) / 1e6;
            if (m_firstMs < 0)
                m_firstMs = ms;
            if (m_window->model()->allPicturesLoaded() && m_window->model()->pictureSize().isValid()) {
                std::printf("%.1f %.1f\n", m_firstMs, ms);
                std::fflush(stdout);
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }
            return true;
        }
        return false;
    }

private:
    ViewerWindow *m_window;
    qint64 m_startNs;
    double m_firstMs = -1;
};

int firstPaint(int argc, char *argv[])
{
    const qint64 startNs = QByteArray(argv[3]).toLongLong();
    QApplication app(argc, argv);
    const CollectionSource source =
        findCollection(QCoreApplication::applicationDirPath(), QString::fromLocal8Bit(argv[2]));
    ViewerWindow window(source);
    PaintWatch watch(&window, startNs);
    window.overview()->viewport()->installEventFilter(&watch);
    // Pictures arriving later repaint the viewport; an empty folder paints once.
    QObject::connect(window.model(), &CollectionModel::picturesLoaded, window.overview()->viewport(),
                     qOverload<>(&QWidget::update));
    window.show();
    return app.exec();
}

int loopCpu(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const CollectionSource source =
        findCollection(QCoreApplication::applicationDirPath(), QString::fromLocal8Bit(argv[2]));
    ViewerWindow window(source);
    window.show();
    LoopView *loop = window.loop();
    loop->setFramesPerSecond(10);
    int frames = 0;
    double cpuStart = 0;
    QElapsedTimer wall;
    QObject::connect(loop, &LoopView::frameShown, [&] { ++frames; });
    QObject::connect(loop, &LoopView::framesReady, [&] {
        if (wall.isValid() || loop->frameCount() == 0)
            return;
        // Measured from here: decoding is done, only the playing remains.
        QTimer::singleShot(1000, [&] {
            frames = 0;
            cpuStart = cpuSeconds();
            wall.start();
            QTimer::singleShot(20000, [&] {
                const double cpu = cpuSeconds() - cpuStart;
                const double seconds = double(wall.nsecsElapsed()) / 1e9;
                std::printf("%d %.3f %.3f\n", frames, cpu, seconds);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        });
    });
    // The folder is read after the window shows: the loop opens once it is.
    QObject::connect(window.model(), &CollectionModel::picturesLoaded, [&] {
        if (loop->prefix().isEmpty() && window.model()->rowCount() > 0)
            window.openLoop(0);
    });
    return app.exec();
}

// Shows the folder; "loop" opens the first entry's loop and lets it play,
// "scroll" scrolls the overview to its end a screen at a time; then prints the
// peak resident size.
int memory(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString what = QString::fromLatin1(argv[3]);
    CollectionSource source;
    source.directory = QString::fromLocal8Bit(argv[2]);
    source.discover = true;
    ViewerWindow window(source);
    window.show();
    const auto finish = [] {
        std::printf("%.1f\n", peakResidentMiB());
        std::fflush(stdout);
        QCoreApplication::quit();
    };
    if (what == QLatin1String("loop")) {
        QObject::connect(window.loop(), &LoopView::framesReady, [&] {
            static bool measuring = false;
            if (measuring || window.loop()->frameCount() < LargePictures)
                return;
            measuring = true;
            window.loop()->setFramesPerSecond(20);
            QTimer::singleShot(3000, finish);
        });
        QObject::connect(window.model(), &CollectionModel::picturesLoaded, [&] {
            if (window.loop()->prefix().isEmpty() && window.model()->rowCount() > 0)
                window.openLoop(0);
        });
    } else if (what == QLatin1String("scroll")) {
        auto *timer = new QTimer(&app);
        timer->setInterval(30);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            if (!window.model()->allPicturesLoaded() || window.model()->rowCount() < OverviewEntries)
                return;
            QScrollBar *bar = window.overview()->verticalScrollBar();
            if (bar->value() >= bar->maximum()) {
                timer->stop();
                QTimer::singleShot(500, finish);
                return;
            }
            bar->setValue(bar->value() + bar->pageStep());
        });
        timer->start();
    } else {
        QTimer::singleShot(2000, finish);
    }
    return app.exec();
}

QString runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList withStart = arguments;
    if (arguments.first() == QLatin1String("--first-paint"))
        withStart << QString::number(monotonicNs());
    child.start(QCoreApplication::applicationFilePath(), withStart);
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        qFatal("the measuring process failed");
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // The viewer's remembered choices go to a folder of the run's, not the user's.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    if (argc == 4 && QByteArray(argv[1]) == "--first-paint")
        return firstPaint(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--loop")
        return loopCpu(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--memory")
        return memory(argc, argv);

    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--make-collection") {
        makeCollection(QString::fromLocal8Bit(argv[2])); // to look at it in the viewer
        return 0;
    }
    QTemporaryDir empty;
    QTemporaryDir full;
    const qint64 bytes = makeCollection(full.path());
    std::printf("collection: %d entries x %d pictures, %.1f KB a picture on average\n", Entries, PicturesPerEntry,
                double(bytes) / (Entries * PicturesPerEntry) / 1024);

    std::vector<double> emptyFirst, fullFirst, fullAll;
    for (int run = 0; run < Runs; ++run) {
        const QStringList e = runChild({QStringLiteral("--first-paint"), empty.path()}).split(QLatin1Char(' '));
        const QStringList f = runChild({QStringLiteral("--first-paint"), full.path()}).split(QLatin1Char(' '));
        emptyFirst.push_back(e.value(0).toDouble());
        fullFirst.push_back(f.value(0).toDouble());
        fullAll.push_back(f.value(1).toDouble());
    }
    const double ratio = median(fullFirst) / median(emptyFirst);
    std::printf("first paint, empty folder:        %7.1f ms (median of %d)\n", median(emptyFirst), Runs);
    std::printf("first paint, %d x %d pictures: %7.1f ms (median of %d)  ratio %.2f (target <= 1.5)\n", Entries,
                PicturesPerEntry, median(fullFirst), Runs, ratio);
    std::printf("every tile painted with picture:  %7.1f ms (median of %d)\n", median(fullAll), Runs);

    const QStringList loop = runChild({QStringLiteral("--loop"), full.path()}).split(QLatin1Char(' '));
    const double cpu = loop.value(1).toDouble();
    const double seconds = loop.value(2).toDouble();
    std::printf("loop at 10 fps: %s frames in %.1f s, %.3f s CPU = %.2f %% of one core (target < 5 %%)\n",
                qPrintable(loop.value(0)), seconds, cpu, 100 * cpu / seconds);

    QTemporaryDir large;
    const qint64 largeBytes = makeLargePictures(large.path());
    QTemporaryDir wide;
    makeWideOverview(wide.path());
    const double emptyMiB = runChild({QStringLiteral("--memory"), empty.path(), QStringLiteral("none")}).toDouble();
    const double loopMiB = runChild({QStringLiteral("--memory"), large.path(), QStringLiteral("loop")}).toDouble();
    const double wideMiB = runChild({QStringLiteral("--memory"), wide.path(), QStringLiteral("scroll")}).toDouble();
    std::printf("peak resident, empty folder:      %7.1f MiB\n", emptyMiB);
    std::printf("loop of %d pictures of 5000 x 5000 (%.0f KB each): %7.1f MiB = %.1f MiB above (target <= 150)\n",
                LargePictures, double(largeBytes) / 1024, loopMiB, loopMiB - emptyMiB);
    std::printf("overview of %d entries, scrolled to its end: %7.1f MiB = %.1f MiB above (target <= 150)\n",
                OverviewEntries, wideMiB, wideMiB - emptyMiB);
    return 0;
}
