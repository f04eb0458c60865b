// Measures the viewer by hand (never run by the tests):
//   first paint: from process start to the first painted overview, for a
//     collection of 50 entries x 300 time-stamped pictures of about 30 KB,
//     against the same window on an empty folder; each run is a fresh process.
//   loop: processor time of the process while a 30-frame loop plays at 10
//     frames a second.
//   memory: the peak resident size of a process showing the loop of 30
//     pictures of 5000 x 5000 pixels, and one scrolling an overview of 1,000
//     entries to its end, each against a process showing an empty folder.
//   long loop: a loop of 240 pictures of 760 x 570 ("All pictures") at two
//     window sizes: its memory (peak, RSS, PSS and USS from smaps_rollup)
//     above the empty window, and the processor time of the process and of
//     the X server while it plays at the default speed.
//   export and timeline: saving a loop of 30 pictures of 600 x 550 as GIF, and
//     dragging the timeline across 240 frames, each frame painted.
// The pictures come from the radar server's own painter, so they look and
// compress like the pictures Stormtap stores.

#include "CollectionModel.h"
#include "CollectionSource.h"
#include "EntryFiles.h"
#include "FrameCanvas.h"
#include "LargeGif.h"
#include "LoopGifWriter.h"
#include "LoopView.h"
#include "PictureDecoder.h"
#include "OverviewView.h"
#include "RadarPainter.h"
#include "ViewerWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QSlider>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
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
constexpr int LongLoop = 240;
constexpr int LoopRuns = 3;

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

// What this process costs the machine now, in MiB: resident, proportional and
// private (USS: Private_Clean + Private_Dirty), and the peak resident size.
QString memoryFigures()
{
    double rss = 0, pss = 0, uss = 0;
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (rollup.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            const double kb = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble();
            if (line.startsWith("Rss:"))
                rss = kb / 1024;
            else if (line.startsWith("Pss:"))
                pss = kb / 1024;
            else if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
                uss += kb / 1024;
        }
    }
    return QStringLiteral("%1 %2 %3 %4").arg(peakResidentMiB(), 0, 'f', 1).arg(rss, 0, 'f', 1).arg(pss, 0, 'f', 1).arg(uss, 0, 'f', 1);
}

// The X server's processor time in seconds: the Xvfb that serves $DISPLAY, or 0 without one.
double xServerCpuSeconds()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return 0;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : processes) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (arguments.isEmpty() || !arguments.first().endsWith("Xvfb") || !arguments.contains(display))
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // utime and stime: fields 14 and 15 of stat, 12 and 13 after the name.
        return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    }
    return 0;
}

// One entry of 240 radar pictures of 760 x 570, a minute apart.
void makeLongLoop(const QString &directory)
{
    const RadarPainter painter(QSize(760, 570));
    const QDateTime start = QDateTime::currentDateTime().addSecs(-5 * 3600);
    std::vector<QByteArray> pictures;
    for (int i = 0; i < 8; ++i)
        pictures.push_back(painter.paint("KLNG", quint64(i)));
    for (int i = 0; i < LongLoop; ++i) {
        const QDateTime at = start.addSecs(60 * i);
        const QString name = QStringLiteral("KLNG_%1.gif").arg(at.toUTC().toString(QStringLiteral("yyyyMMdd_HHmmss")));
        writeAt(QDir(directory).filePath(name), pictures[size_t(i) % pictures.size()], at);
    }
}

// Opens the folder's first entry with every picture in its loop, in a window
// of `size`; calls `ready` once all frames are decoded.
void openLongLoop(ViewerWindow &window, QSize size, const std::function<void()> &ready)
{
    window.resize(size);
    window.show();
    LoopView *loop = window.loop();
    loop->setChoice(LoopChoice{30, 0});
    QObject::connect(loop, &LoopView::framesReady, [loop, ready] {
        static bool started = false;
        if (!started && loop->frameCount() == LongLoop) {
            started = true;
            ready();
        }
    });
    QObject::connect(window.model(), &CollectionModel::picturesLoaded, [&window] {
        if (window.loop()->prefix().isEmpty() && window.model()->rowCount() > 0)
            window.openLoop(0);
    });
}

// The long loop at a window size: plays it at the default speed for a while,
// then prints its memory figures and the processor time of the process and
// of the X server over `seconds`.
int longLoop(int argc, char *argv[])
{
    QApplication app(argc, argv);
    CollectionSource source;
    source.directory = QString::fromLocal8Bit(argv[2]);
    source.discover = true;
    ViewerWindow window(source);
    const QStringList size = QString::fromLatin1(argv[3]).split(QLatin1Char('x'));
    const int seconds = 10;
    double cpuStart = 0, xStart = 0;
    QElapsedTimer wall;
    openLongLoop(window, QSize(size.value(0).toInt(), size.value(1).toInt()), [&] {
        window.loop()->setFramesPerSecond(4); // the default speed
        window.loop()->setPlaying(true);
        QTimer::singleShot(1000, [&] {
            cpuStart = cpuSeconds();
            xStart = xServerCpuSeconds();
            wall.start();
            QTimer::singleShot(seconds * 1000, [&] {
                const double cpu = cpuSeconds() - cpuStart;
                const double x = xServerCpuSeconds() - xStart;
                const double elapsed = double(wall.nsecsElapsed()) / 1e9;
                std::printf("%s %.3f %.3f %.3f\n", qPrintable(memoryFigures()), cpu, x, elapsed);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        });
    });
    return app.exec();
}

// Drags the timeline of the long loop from its first frame to its last, each
// frame painted, and prints how long the drag took in ms.
int timelineDrag(int argc, char *argv[])
{
    QApplication app(argc, argv);
    CollectionSource source;
    source.directory = QString::fromLocal8Bit(argv[2]);
    source.discover = true;
    ViewerWindow window(source);
    openLongLoop(window, QSize(1000, 720), [&] {
        QTimer::singleShot(500, [&] {
            auto *timeline = window.findChild<QSlider *>(QStringLiteral("timelineSlider"));
            FrameCanvas *canvas = window.loop()->canvas();
            QElapsedTimer drag;
            drag.start();
            timeline->setSliderDown(true);
            for (int frame = 0; frame < LongLoop; ++frame) {
                timeline->setSliderPosition(frame);
                canvas->repaint();
            }
            timeline->setSliderDown(false);
            std::printf("%.1f\n", double(drag.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
    return app.exec();
}

// Saves a loop of 30 pictures of 600 x 550, each read at its own size as the
// loop keeps it; prints the time in ms and the file's size in KB.
QString exportLoop(const QString &directory)
{
    const RadarPainter painter(QSize(600, 550));
    QStringList paths;
    for (int i = 0; i < 30; ++i) {
        const QString path = QDir(directory).filePath(QStringLiteral("KEXP%1.gif").arg(i));
        writeAt(path, painter.paint("KEXP", quint64(i)), QDateTime::currentDateTime());
        paths << path;
    }
    QElapsedTimer timer;
    timer.start();
    std::vector<LoopFrame> frames;
    for (const QString &path : paths)
        frames.push_back({decodeFrame(path, QSize(600, 550)).image, 250});
    QString error;
    const QString out = QDir(directory).filePath(QStringLiteral("loop.gif"));
    if (!saveLoopGif(out, frames, &error))
        qFatal("cannot save the loop: %s", qPrintable(error));
    return QStringLiteral("%1 %2").arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 1).arg(QFileInfo(out).size() / 1024);
}

// A small archive to look at: 12 entries of 20 pictures with archive names.
void makeDemo(const QString &directory)
{
    const RadarPainter painter(QSize(600, 550));
    const char *sites[] = {"KOKX", "KENX", "KBOX", "KDIX", "KLWX", "KFFC", "KAMX", "KTLX", "KFWS", "KLOT", "KMPX", "KSGF"};
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-20 * 300);
    for (const char *site : sites) {
        for (int i = 0; i < 20; ++i) {
            const QDateTime at = start.addSecs(300 * i);
            const QString name =
                QStringLiteral("%1_%2.gif").arg(QLatin1String(site), at.toString(QStringLiteral("yyyyMMdd_HHmmss")));
            writeAt(QDir(directory).filePath(name), painter.paint(site, quint64(i)), at);
        }
    }
}

// Grabs the overview of `directory` and the loop of its first entry, paused
// at its sixth frame, into two PNG files.
int screenshots(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The program folder's SITES.DAT names the entries, as it does for stormtap-viewer.
    const QString programDirectory = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../stormtap"));
    CollectionSource source = findCollection(programDirectory, QString::fromLocal8Bit(argv[2]));
    ViewerWindow window(source);
    window.resize(1000, 720);
    window.show();
    bool done = false;
    QObject::connect(window.model(), &CollectionModel::picturesLoaded, [&] {
        if (done || window.model()->rowCount() == 0)
            return;
        done = true;
        QTimer::singleShot(500, [&] {
            window.grab().save(QString::fromLocal8Bit(argv[3]));
            window.openLoop(0);
            QObject::connect(window.loop(), &LoopView::framesReady, [&] {
                QTimer::singleShot(500, [&] {
                    window.loop()->goTo(5);
                    window.grab().save(QString::fromLocal8Bit(argv[4]));
                    QCoreApplication::quit();
                });
            });
        });
    });
    return app.exec();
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
            // Every tile in view painted with its picture (those around it may still be decoding).
            if (m_window->model()->picturesInViewLoaded() && m_window->model()->pictureSize().isValid()) {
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
    QObject::connect(window.model(), &QAbstractItemModel::dataChanged, window.overview()->viewport(),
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
        std::printf("%s\n", qPrintable(memoryFigures()));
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

// "median (min–max)" of the values.
QString spread(const std::vector<double> &values, int decimals = 1)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1 (%2–%3)")
        .arg(median(values), 0, 'f', decimals)
        .arg(*low, 0, 'f', decimals)
        .arg(*high, 0, 'f', decimals);
}

// The figures a memory child printed: peak, RSS, PSS, USS.
std::vector<double> figures(const QString &line)
{
    std::vector<double> values;
    for (const QString &value : line.split(QLatin1Char(' ')))
        values.push_back(value.toDouble());
    values.resize(7, 0);
    return values;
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
    if (argc == 4 && QByteArray(argv[1]) == "--long-loop")
        return longLoop(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--timeline")
        return timelineDrag(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--screenshots")
        return screenshots(argc, argv);

    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--make-collection") {
        makeCollection(QString::fromLocal8Bit(argv[2])); // to look at it in the viewer
        return 0;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--list") {
        // The folder reading alone, in processor time: what the tiles wait for.
        for (int run = 0; run < 3; ++run) {
            const double start = cpuSeconds();
            const DirectoryListing files = listImageDirectory(QString::fromLocal8Bit(argv[2]));
            const double listed = cpuSeconds();
            const FilesByPrefix groups = groupByPrefix(files);
            const double grouped = cpuSeconds();
            const QStringList prefixes = discoverPrefixes(files);
            const double discovered = cpuSeconds();
            std::printf("%lld files: list %.1f ms, group %.1f ms, discover %.1f ms (CPU)\n", qint64(files.size()),
                        1000 * (listed - start), 1000 * (grouped - listed), 1000 * (discovered - grouped));
        }
        return 0;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--make-demo") {
        makeDemo(QString::fromLocal8Bit(argv[2]));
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
    std::printf("first paint, empty folder:        %s ms (median, min–max of %d)\n", qPrintable(spread(emptyFirst)),
                Runs);
    std::printf("first paint, %d x %d pictures: %s ms  ratio %.2f (target <= 1.5)\n", Entries, PicturesPerEntry,
                qPrintable(spread(fullFirst)), ratio);
    std::printf("every tile painted with picture:  %s ms  ratio %.2f to the empty first paint (target <= 1.5)\n",
                qPrintable(spread(fullAll)), median(fullAll) / median(emptyFirst));
    if (argc == 2 && QByteArray(argv[1]) == "--first-paint-only")
        return 0;

    const QStringList loop = runChild({QStringLiteral("--loop"), full.path()}).split(QLatin1Char(' '));
    const double cpu = loop.value(1).toDouble();
    const double seconds = loop.value(2).toDouble();
    std::printf("loop at 10 fps: %s frames in %.1f s, %.3f s CPU = %.2f %% of one core (target < 5 %%)\n",
                qPrintable(loop.value(0)), seconds, cpu, 100 * cpu / seconds);

    QTemporaryDir large;
    const qint64 largeBytes = makeLargePictures(large.path());
    QTemporaryDir wide;
    makeWideOverview(wide.path());
    const std::vector<double> emptyMemory =
        figures(runChild({QStringLiteral("--memory"), empty.path(), QStringLiteral("none")}));
    const std::vector<double> loopMemory =
        figures(runChild({QStringLiteral("--memory"), large.path(), QStringLiteral("loop")}));
    const std::vector<double> wideMemory =
        figures(runChild({QStringLiteral("--memory"), wide.path(), QStringLiteral("scroll")}));
    std::printf("empty folder: peak %.1f MiB, RSS %.1f, PSS %.1f, USS %.1f\n", emptyMemory[0], emptyMemory[1],
                emptyMemory[2], emptyMemory[3]);
    std::printf("loop of %d pictures of 5000 x 5000 (%.0f KB each): peak %.1f MiB = %.1f MiB above (target <= 150); "
                "USS %.1f = %.1f above\n",
                LargePictures, double(largeBytes) / 1024, loopMemory[0], loopMemory[0] - emptyMemory[0], loopMemory[3],
                loopMemory[3] - emptyMemory[3]);
    std::printf("overview of %d entries, scrolled to its end: peak %.1f MiB = %.1f MiB above (target <= 150); "
                "USS %.1f = %.1f above\n",
                OverviewEntries, wideMemory[0], wideMemory[0] - emptyMemory[0], wideMemory[3],
                wideMemory[3] - emptyMemory[3]);

    QTemporaryDir longLoopFolder;
    makeLongLoop(longLoopFolder.path());
    for (const char *size : {"1000x720", "1270x990"}) {
        std::vector<double> peak, rss, pss, uss, share, xShare;
        for (int run = 0; run < LoopRuns; ++run) {
            const std::vector<double> f = figures(
                runChild({QStringLiteral("--long-loop"), longLoopFolder.path(), QString::fromLatin1(size)}));
            peak.push_back(f[0] - emptyMemory[0]);
            rss.push_back(f[1] - emptyMemory[1]);
            pss.push_back(f[2] - emptyMemory[2]);
            uss.push_back(f[3] - emptyMemory[3]);
            share.push_back(100 * (f[4] + f[5]) / f[6]);
            xShare.push_back(100 * f[5] / f[6]);
        }
        std::printf("loop of %d pictures of 760 x 570, window %s, above the empty window (median, min–max of %d):\n"
                    "  peak %s MiB (target <= 150), RSS %s, PSS %s, USS %s\n"
                    "  playing at 4 fps: %s %% of one core, the X server's %s %% included (target <= 2 %%)\n",
                    LongLoop, size, LoopRuns, qPrintable(spread(peak)), qPrintable(spread(rss)),
                    qPrintable(spread(pss)), qPrintable(spread(uss)), qPrintable(spread(share, 2)),
                    qPrintable(spread(xShare, 2)));
    }
    std::vector<double> drags;
    for (int run = 0; run < LoopRuns; ++run)
        drags.push_back(runChild({QStringLiteral("--timeline"), longLoopFolder.path()}).toDouble());
    std::printf("timeline dragged across %d frames, each painted: %s ms = %.2f ms a frame\n", LongLoop,
                qPrintable(spread(drags)), median(drags) / LongLoop);

    std::vector<double> exports;
    QString exportSize;
    for (int run = 0; run < 5; ++run) {
        QTemporaryDir folder;
        const QStringList result = exportLoop(folder.path()).split(QLatin1Char(' '));
        exports.push_back(result.value(0).toDouble());
        exportSize = result.value(1);
    }
    std::printf("loop of 30 pictures of 600 x 550 saved as GIF at their own size: %s ms (median, min–max of 5), "
                "%s KB\n",
                qPrintable(spread(exports)), qPrintable(exportSize));
    return 0;
}
