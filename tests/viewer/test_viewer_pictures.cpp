/*
 * Exercises the picture decoder and the loop writer. decodePicture, decodeFrame and
 * decodePictureBytes are given whole, cut, oversized and offset pictures, and each result's
 * problem text, image size and pixels are checked. Files that saveLoopGif writes are read back
 * twice: with giflib for the stored delays and repeat block, and with QImageReader as a viewer
 * would read them. Each *_data slot fills a table, and QtTest runs the slot of the same name once
 * per row, which reads the row with QFETCH. Files go into a QTemporaryDir that is removed when the
 * slot returns.
 */
#include "LargeGif.h"
#include "LoopGifWriter.h"
#include "PictureDecoder.h"
#include "Pictures.h"
#include "pictures/WholePicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <gif_lib.h>
#include <sys/stat.h>

using namespace stormtap::viewer;

class TestViewerPictures : public QObject {
    Q_OBJECT
private slots:
    void brokenPicturesSayWhy_data();
    void brokenPicturesSayWhy();
    void pictureIsScaledToFit();
    void hugeFileIsNotRead();
    void largeCanvasIsScaledWhileDecoding_data();
    void largeCanvasIsScaledWhileDecoding();
    void framesKeepToTheCanvas_data();
    void framesKeepToTheCanvas();
    void savedLoopReadsBack_data();
    void savedLoopReadsBack();
    void pngPicturesAreShown();
    void emptyLoopIsRefused();
    void saveIntoMissingFolderSaysWhy();
};

void TestViewerPictures::brokenPicturesSayWhy_data()
{
    // One whole GIF whose shortened copies make most rows. An empty problem means the row is
    // expected to decode.
    const QByteArray good = gifPicture(Qt::green);
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    QTest::newRow("whole picture") << good << "";
    // Half the bytes ends inside the pixel data. The row below drops only the last byte, so a
    // picture without its trailer also counts as cut short.
    QTest::newRow("cut short in the pixels") << good.left(good.size() / 2) << "cut short";
    QTest::newRow("cut short before the trailer") << good.chopped(1) << "cut short";
    // A bare signature counts as a GIF that stopped early. The HTML row holds the same text after
    // other bytes and is expected to be "not a GIF".
    QTest::newRow("only the signature") << QByteArray("GIF87a") << "cut short";
    // A PNG is recognised as its own kind: its signature with four bytes after it is "cut short",
    // not "not a GIF".
    QTest::newRow("a PNG cut after its signature") << QByteArray("\x89PNG\r\n\x1a\n0000", 12) << "cut short";
    QTest::newRow("an HTML page") << QByteArray("<html>GIF87a</html>") << "not a GIF";
    // No bytes at all get their own text, apart from cut short.
    QTest::newRow("empty file") << QByteArray() << "empty";
    const QByteArray busy = busyGifPicture();
    // The file is cut at 70% and the trailer byte ';' is put back, so it ends as a whole GIF
    // would. The decoder must notice that the image data itself stops early. For example, a
    // 1000-byte picture keeps 700 bytes plus ';'.
    QTest::newRow("image data cut, trailer kept") << busy.left(busy.size() * 7 / 10) + ';' << "cut short";
    // Only the last three bytes go before the trailer is put back: a cut right at the end of the
    // image data.
    QTest::newRow("image data cut at its end, trailer kept") << busy.left(busy.size() - 3) + ';' << "cut short";
}

void TestViewerPictures::brokenPicturesSayWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KENX1.gif"));
    QVERIFY(writeFile(path, bytes));
    const Picture picture = decodePicture(path);
    QCOMPARE(picture.problem, problem);
    // There is an image exactly when there is no problem, so a null image always comes with a
    // reason.
    QCOMPARE(picture.image.isNull(), !problem.isEmpty());
    // A name never written in the same folder is reported as missing, not as empty.
    QCOMPARE(decodePicture(dir.filePath(QStringLiteral("KENX2.gif"))).problem, QStringLiteral("missing"));
}

void TestViewerPictures::pictureIsScaledToFit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KENX1.gif"));
    QVERIFY(writeFile(path, gifPicture(Qt::blue, QSize(200, 100))));
    // With no size to fit, the picture keeps its own 200x100.
    QCOMPARE(decodePicture(path).image.size(), QSize(200, 100));
    // Fitting into 50x50 keeps the 2:1 shape. The width limits: 200 to 50 is a quarter, so 100
    // becomes 25.
    QCOMPARE(decodePicture(path, QSize(50, 50)).image.size(), QSize(50, 25));
}

void TestViewerPictures::hugeFileIsNotRead()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("KENX1.gif")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("GIF87a") == 6);
    QVERIFY(file.resize(stormtap::LargestPictureBytes + 1)); // sparse: nothing is written
    file.close();
    // One byte over the limit is refused by its size alone.
    QCOMPARE(decodePicture(file.fileName()).problem, QStringLiteral("too large for a radar picture (64 MB)"));
    // A directory in the picture's place is refused as well.
    QCOMPARE(decodePicture(dir.path()).problem, QStringLiteral("not a file"));
    // A FIFO in a picture's place would wait for a writer if it were opened.
    const QString fifo = dir.filePath(QStringLiteral("KENX2.gif"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QCOMPARE(decodePicture(fifo).problem, QStringLiteral("not a file"));
}

void TestViewerPictures::largeCanvasIsScaledWhileDecoding_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<QSize>("fitInto");
    QTest::addColumn<QSize>("decoded");
    // A 5000 square fitted into 200x150: the height limits, giving 150x150.
    QTest::newRow("5000 square into a tile") << QSize(5000, 5000) << false << QSize(200, 150) << QSize(150, 150);
    // Interlaced lines arrive out of order. The quadrant checks below catch any line scaled into
    // the wrong row.
    QTest::newRow("5000 square, interlaced") << QSize(5000, 5000) << true << QSize(300, 300) << QSize(300, 300);
    // With no size asked, a cap still applies: 5000 comes down to 4096 on each side.
    QTest::newRow("5000 square, no size asked") << QSize(5000, 5000) << false << QSize() << QSize(4096, 4096);
    // 9000 wide comes down to 4096. The height of 30 scales to 30*4096/9000, about 13.65, which is
    // kept as 13.
    QTest::newRow("wide strip") << QSize(9000, 30) << false << QSize() << QSize(4096, 13);
    // Small pictures are scaled up too: 760x570 into 1520x1140 is exactly twice the size.
    QTest::newRow("radar picture into a loop") << QSize(760, 570) << false << QSize(1520, 1140) << QSize(1520, 1140);
}

void TestViewerPictures::largeCanvasIsScaledWhileDecoding()
{
    QFETCH(QSize, canvas);
    QFETCH(bool, interlaced);
    QFETCH(QSize, fitInto);
    QFETCH(QSize, decoded);
    const QByteArray bytes = largeGif(canvas, interlaced);
    // The generated file stays small even though its canvas is huge.
    QVERIFY(bytes.size() < 400 * 1024);
    const Picture picture = decodePictureBytes(bytes, fitInto);
    QVERIFY2(picture.ok(), qPrintable(picture.problem));
    QCOMPARE(picture.image.size(), decoded);
    const QSize size = picture.image.size();
    // The halves are where they were: no line landed in the wrong place.
    QCOMPARE(QColor(picture.image.pixel(size.width() / 4, size.height() / 4)), QColor(Qt::red));
    QCOMPARE(QColor(picture.image.pixel(size.width() * 3 / 4, size.height() / 4)), QColor(Qt::blue));
    QCOMPARE(QColor(picture.image.pixel(size.width() / 4, size.height() * 3 / 4)), QColor(Qt::blue));
    QCOMPARE(QColor(picture.image.pixel(size.width() * 3 / 4, size.height() * 3 / 4)), QColor(Qt::red));
}

void TestViewerPictures::framesKeepToTheCanvas_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<bool>("ownSize");
    QTest::newRow("frame inside, own colours") << QRect(10, 5, 20, 10) << true;
    QTest::newRow("frame inside, scaled") << QRect(10, 5, 20, 10) << false;
    QTest::newRow("frame past the edges, own colours") << QRect(30, 25, 20, 10) << true;
    QTest::newRow("frame past the edges, scaled") << QRect(30, 25, 20, 10) << false;
}

void TestViewerPictures::framesKeepToTheCanvas()
{
    QFETCH(QRect, frame);
    QFETCH(bool, ownSize);
    const QSize canvas(40, 30);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KENX1.gif"));
    QVERIFY(writeFile(path, offsetFrameGif(canvas, frame)));
    // decodeFrame with an empty size keeps the picture's own size and marks it ownSize.
    // decodePicture scales to fit and does not mark it.
    const Picture picture = ownSize ? decodeFrame(path, QSize()) : decodePicture(path);
    QVERIFY2(picture.ok(), qPrintable(picture.problem));
    QCOMPARE(picture.ownSize, ownSize);
    // Either way the image has the canvas's 40x30, not the frame's 20x10.
    QCOMPARE(picture.image.size(), canvas);
    // Every pixel is checked. In the past-the-edges rows the frame would reach x 49 and y 34, so
    // only x 30..39 and y 25..29 are red.
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QColor expected = frame.contains(x, y) ? Qt::red : Qt::black;
            if (QColor(picture.image.pixel(x, y)) != expected)
                QFAIL(qPrintable(
                    QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(QColor(picture.image.pixel(x, y)).name())));
        }
    }
}

void TestViewerPictures::savedLoopReadsBack_data()
{
    QTest::addColumn<QList<int>>("delays");
    QTest::newRow("one frame") << QList<int>{250};
    QTest::newRow("nine frames, the last held") << QList<int>{100, 100, 100, 100, 100, 100, 100, 100, 300};
    QTest::newRow("slow loop") << QList<int>{1000, 1000, 3000};
}

void TestViewerPictures::savedLoopReadsBack()
{
    QFETCH(QList<int>, delays);
    std::vector<LoopFrame> frames;
    for (int i = 0; i < delays.size(); ++i) {
        QImage image(60, 40, QImage::Format_RGB32);
        // Hues step by 36 degrees, so nine frames span 0 to 288 and every frame has its own
        // colour.
        image.fill(QColor::fromHsv(i * 36, 255, 255));
        frames.push_back({image, delays[i]});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("loop.gif"));
    QString error;
    QVERIFY2(saveLoopGif(path, frames, &error), qPrintable(error));

    // giflib's reading: frames, delays in hundredths, the endless repeat block.
    int code = 0;
    GifFileType *gif = DGifOpenFileName(QFile::encodeName(path).constData(), &code);
    QVERIFY(gif);
    QCOMPARE(DGifSlurp(gif), GIF_OK);
    QCOMPARE(gif->ImageCount, int(delays.size()));
    QCOMPARE(gif->SWidth, 60);
    QCOMPARE(gif->SHeight, 40);
    bool loopsForever = false;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control;
        QCOMPARE(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        // GIF delays are stored in hundredths of a second. A 250 ms frame is stored as 25, and
        // times ten reads back as 250.
        QCOMPARE(control.DelayTime * 10, delays[i]);
        const SavedImage &image = gif->SavedImages[i];
        // e + 1 stays in range because the data of the repeat block is the next extension block.
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock &block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
                const ExtensionBlock &data = image.ExtensionBlocks[e + 1];
                // The sub-block holds 1 and then a 16-bit repeat count, low byte first. A count of
                // 0 means repeat forever.
                loopsForever = data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
            }
        }
    }
    QVERIFY(loopsForever);
    DGifCloseFile(gif, &code);

    // Qt's reader, as a browser would: the same frames, colours and delays, endless.
    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), int(delays.size()));
    // Qt reports -1 for a file that repeats forever.
    QCOMPARE(reader.loopCount(), -1);
    for (int i = 0; i < delays.size(); ++i) {
        const QImage frame = reader.read();
        QVERIFY(!frame.isNull());
        QCOMPARE(reader.nextImageDelay(), delays[i]); // Qt tells the delay of the frame just read
        QCOMPARE(QColor(frame.pixel(30, 20)), QColor::fromHsv(i * 36, 255, 255).toRgb());
    }
}

void TestViewerPictures::pngPicturesAreShown()
{
    QImage source(120, 90, QImage::Format_RGB32);
    source.fill(Qt::darkGreen);
    // One off-shade pixel beside the fill, so the exact comparison below shows that no colour was
    // merged.
    source.setPixel(7, 5, qRgb(253, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && source.save(&buffer, "PNG"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KENX_20261213_010812.png"));
    QVERIFY(writeFile(path, png));

    // A tile's picture, scaled to fit; a loop's frame at its own size in 8 bits.
    QCOMPARE(decodePicture(path, QSize(60, 60)).image.size(), QSize(60, 45));
    const Picture frame = decodeFrame(path, QSize(60, 60));
    QVERIFY(frame.ownSize);
    // A loop frame ignores the asked size and comes back as 8-bit indexed, yet it converts back to
    // the source unchanged.
    QCOMPARE(frame.image.format(), QImage::Format_Indexed8);
    QCOMPARE(frame.image.convertToFormat(QImage::Format_RGB32), source);

    // The same name is rewritten without its last 20 bytes.
    QVERIFY(writeFile(path, png.left(png.size() - 20)));
    QCOMPARE(decodePicture(path).problem, QStringLiteral("cut short"));
}

void TestViewerPictures::emptyLoopIsRefused()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!saveLoopGif(dir.filePath(QStringLiteral("loop.gif")), {}, &error));
    // With no frames the save is refused with this text, and no file is created.
    QCOMPARE(error, QStringLiteral("The loop has no picture to save."));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("loop.gif"))));
}

void TestViewerPictures::saveIntoMissingFolderSaysWhy()
{
    QTemporaryDir dir;
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("gone/loop.gif"));
    QString error;
    // The folder does not exist, so the error names the path in native separators, followed by the
    // reason.
    QVERIFY(!saveLoopGif(path, {{image, 100}}, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Cannot write %1: ").arg(QDir::toNativeSeparators(path))),
             qPrintable(error));
}

QTEST_MAIN(TestViewerPictures)
#include "test_viewer_pictures.moc"
