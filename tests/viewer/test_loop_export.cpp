/*
 * Checks encodeLoopGif, saveLoopGif and withTimeLabel by building frames in memory, encoding them
 * as an animated GIF and reading the result back. Qt's GIF reader checks that frames of at most
 * 256 colours come back pixel for pixel. An external identify process checks the size and colour
 * count each frame is saved with, and a frame of many more colours is checked by its mean error
 * after quantization. The label test requires that drawing a time label reuses only colours the
 * frame already has.
 */
#include "FramePalette.h"
#include "LoopExport.h"
#include "LoopGifWriter.h"

#include <QBuffer>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace stormtap::viewer;

namespace {

// A frame of radar-like bands in `colours` colours, starting at colour `first`
// of a fixed sequence, so that frames can share colours or not.
QImage bandedFrame(QSize size, int colours, int first)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Bands three pixels wide, shifted by 7 colours every 5 rows. Colour numbers run from
            // first to first + colours - 1, and the channel formulas turn each number into an RGB
            // value.
            const int n = first + (x / 3 + y / 5 * 7) % colours;
            line[x] = qRgb((n * 73) % 256, (n * 151) % 256, n / 256 * 97 + (n * 29) % 64);
        }
    }
    return image;
}

// A frame of smooth gradients: tens of thousands of colours.
QImage photoFrame(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x + y) % 256));
    return image;
}

QByteArray encoded(const std::vector<QImage> &images)
{
    std::vector<LoopFrame> frames;
    for (const QImage &image : images)
        frames.push_back({image, 250});
    QString error;
    const QByteArray bytes = encodeLoopGif(frames, &error);
    if (bytes.isEmpty())
        qFatal("cannot encode: %s", qPrintable(error));
    return bytes;
}

// The mean difference of all channels of all pixels.
double meanError(const QImage &a, const QImage &b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y), q = right.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    }
    // The sum covers three channels of every pixel, so the mean lies between 0 and 255. Both
    // images must be the same size, since only left's size drives the loops.
    return sum / (3.0 * left.width() * left.height());
}

} // namespace

class TestLoopExport : public QObject {
    Q_OBJECT
private slots:
    void exportKeepsEveryPixel_data();
    void exportKeepsEveryPixel();
    void commonViewersReadTheExport();
    void timeLabelAddsNoColour_data();
    void timeLabelAddsNoColour();
};

void TestLoopExport::exportKeepsEveryPixel_data()
{
    QTest::addColumn<int>("colours"); // in each frame
    QTest::addColumn<int>("shift");   // how far each frame's colours move from the one before
    QTest::addColumn<bool>("exact");
    QTest::newRow("16 colours, one palette") << 16 << 0 << true;
    // With shift 78, the frames use colours 0–99, 78–177 and 156–255: 256 in all, so one shared
    // palette is enough.
    QTest::newRow("256 colours together, one palette") << 100 << 78 << true;
    // With shift 200, the frames use 0–255, 200–455 and 400–655: 256 each but more together, so
    // each frame needs a palette of its own.
    QTest::newRow("256 colours in each frame, a palette each") << 256 << 200 << true;
}

void TestLoopExport::exportKeepsEveryPixel()
{
    QFETCH(int, colours);
    QFETCH(int, shift);
    QFETCH(bool, exact);
    const QSize size(600, 550);
    std::vector<QImage> sources;
    for (int i = 0; i < 3; ++i)
        sources.push_back(bandedFrame(size, colours, i * shift));
    QByteArray bytes = encoded(sources);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "gif");
    QCOMPARE(reader.size(), size);
    QCOMPARE(reader.imageCount(), 3);
    for (const QImage &source : sources) {
        // The source is RGB32, so converting the frame as well lets QCOMPARE compare pixels and
        // format like for like.
        const QImage frame = reader.read().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(frame.size(), size);
        if (exact)
            QCOMPARE(frame, source);
    }
}

void TestLoopExport::commonViewersReadTheExport()
{
    // ImageMagick: the size, and the colours of each frame, as saved.
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    QVERIFY2(!identify.isEmpty(), "ImageMagick's identify is needed: scripts/install-deps.sh --test installs it");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("loop.gif"));
    std::vector<LoopFrame> frames{{bandedFrame(QSize(600, 550), 16, 0), 250},
                                  {bandedFrame(QSize(600, 550), 16, 3), 250},
                                  {photoFrame(QSize(600, 550)), 250}};
    QString error;
    QVERIFY2(saveLoopGif(path, frames, &error), qPrintable(error));
    QProcess process;
    // The identify format prints the file type, width, height and count of unique colours, one
    // line per frame.
    process.start(identify, {QStringLiteral("-format"), QStringLiteral("%m %w %h %k\\n"), path});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("GIF 600 550 16"));
    QCOMPARE(lines[1], QStringLiteral("GIF 600 550 16"));
    QVERIFY2(lines[2].startsWith(QStringLiteral("GIF 600 550 ")), qPrintable(lines[2]));
    // The third frame has far more than 256 colours, so it is quantized, and it must keep more
    // than 128 of them.
    QVERIFY(lines[2].section(' ', 3).toInt() > 128); // the quantizer uses the room it has

    // More than 256 colours: close to the source, with no dithering noise.
    QImageReader reader(path);
    // Skips the first two frames, leaving the quantized gradient frame.
    reader.read();
    reader.read();
    const QImage quantized = reader.read();
    QVERIFY(!quantized.isNull());
    const double error2 = meanError(quantized, frames[2].image);
    // Mean error below 10 on the 0–255 scale, as measured by meanError.
    QVERIFY2(error2 < 10.0, qPrintable(QString::number(error2)));
}

void TestLoopExport::timeLabelAddsNoColour_data()
{
    QTest::addColumn<bool>("eightBit");
    QTest::newRow("a frame of 8 bits") << true;
    QTest::newRow("a frame of 32 bits") << false;
}

void TestLoopExport::timeLabelAddsNoColour()
{
    QFETCH(bool, eightBit);
    QImage frame = bandedFrame(QSize(600, 550), 16, 0);
    // The 8-bit case maps the frame onto a palette of its own distinct colours, so both cases
    // start with the same 16 colours.
    if (eightBit)
        frame = mapToPalette(frame, *distinctColours(frame));
    const QImage labelled = withTimeLabel(frame, QStringLiteral("2026-06-01 12:00 UTC"));
    QCOMPARE(labelled.size(), frame.size());
    // Labelling keeps the frame's format: Indexed8 stays Indexed8 and 32 bits stays 32 bits.
    QCOMPARE(labelled.format() == QImage::Format_Indexed8, eightBit);
    // Some pixel must change, or the label was not drawn at all.
    QVERIFY(labelled.convertToFormat(QImage::Format_RGB32) != frame.convertToFormat(QImage::Format_RGB32));
    const QVector<QRgb> before = *distinctColours(frame);
    const QVector<QRgb> after = *distinctColours(labelled);
    // Every colour after labelling must already be in the frame, so the label adds no palette
    // entry.
    for (QRgb colour : after)
        QVERIFY2(before.contains(colour), qPrintable(QColor(colour).name()));
}

QTEST_MAIN(TestLoopExport)
#include "test_loop_export.moc"
