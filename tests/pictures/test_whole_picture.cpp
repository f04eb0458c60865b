/*
 * Checks that isWholePicture accepts a GIF87a from the local RadarServer, or a small PNG made by
 * Qt, only when its structure runs complete to its end. It also checks that findPicture locates
 * the first picture signature in a reply. initTestCase starts the server and builds both samples
 * once, and every later slot reads m_gif and m_png, so it must run first, which QtTest ensures.
 * The GIF cuts are placed by walking the header, screen descriptor, colour table and image
 * descriptor, and the PNG cuts fall at each chunk boundary.
 */
#include "pictures/WholePicture.h"

#include "RadarServer.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace stormtap;

// This is needed so that PictureFormat can serve as a QTest column type.
Q_DECLARE_METATYPE(PictureFormat)

// A picture is stored only when its structure runs whole to its end: a cut
// anywhere fails, whatever byte it lands on, a 0x3B inside the data included.
class TestWholePicture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void radarGifCuts_data();
    void radarGifCuts();
    void everyCutOfARadarGifFails();
    void pngChunks_data();
    void pngChunks();
    void everyCutOfAPngFails();
    void picturesAreFound_data();
    void picturesAreFound();

private:
    RadarServer m_server;
    QByteArray m_gif;
    QByteArray m_png;
};

namespace {

QByteArray smallPng()
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(0x03, 0x00, 0xf4));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Where each chunk of a PNG starts, the end included.
QList<qsizetype> chunkStarts(const QByteArray &png)
{
    // Chunks begin after the 8-byte signature. Each has a 4-byte big-endian length, a 4-byte type,
    // the data and a 4-byte CRC, so the next chunk starts 12 + length bytes later. The loop stops
    // when fewer than 8 bytes remain, and the final position is appended, which for an intact file
    // equals its size.
    QList<qsizetype> starts;
    qsizetype at = 8;
    while (at + 8 <= png.size()) {
        starts.append(at);
        const quint32 length = quint32(quint8(png[at])) << 24 | quint32(quint8(png[at + 1])) << 16 |
                               quint32(quint8(png[at + 2])) << 8 | quint32(quint8(png[at + 3]));
        at += 12 + qsizetype(length);
    }
    starts.append(at);
    return starts;
}

} // namespace

void TestWholePicture::initTestCase()
{
    QVERIFY(m_server.start({}));
    m_gif = m_server.image("KENX");
    QVERIFY(m_gif.startsWith("GIF87a"));
    m_png = smallPng();
    QVERIFY(m_png.startsWith("\x89PNG"));
}

void TestWholePicture::radarGifCuts_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<bool>("whole");

    // The radar server's pictures: header, screen with a global table, one image.
    const quint8 screenPacked = quint8(m_gif[10]);
    QVERIFY(screenPacked & 0x80);
    const qsizetype image = 13 + 3 * (qsizetype(2) << (screenPacked & 7));
    QCOMPARE(m_gif[image], char(0x2C));
    // The image descriptor is 10 bytes including its 0x2C separator, and the code-size byte
    // follows it, so data is the offset of the first sub-block's length.
    const qsizetype data = image + 10 + 1;
    const qsizetype semicolon = m_gif.indexOf(';', data);
    // The row that cuts just after a semicolon needs one inside the data, not the final trailer.
    QVERIFY(semicolon > data && semicolon < m_gif.size() - 1);

    QTest::newRow("the whole picture") << m_gif.size() << true;
    QTest::newRow("after the header") << qsizetype(6) << false;
    QTest::newRow("after the logical screen") << qsizetype(13) << false;
    QTest::newRow("after the colour table") << image << false;
    QTest::newRow("inside the image descriptor") << image + 5 << false;
    QTest::newRow("after the LZW code size") << data << false;
    QTest::newRow("after the first sub-block's length") << data + 1 << false;
    QTest::newRow("right after a 0x3B inside the data") << semicolon + 1 << false;
    // Cutting at size - 2 removes the zero-length terminator block and the trailer, while size - 1
    // removes only the trailer.
    QTest::newRow("before the data's terminator") << m_gif.size() - 2 << false;
    QTest::newRow("before the trailer") << m_gif.size() - 1 << false;
}

void TestWholePicture::radarGifCuts()
{
    QFETCH(qsizetype, length);
    QFETCH(bool, whole);
    // The second argument is the offset at which the picture starts within the bytes.
    QCOMPARE(isWholePicture(m_gif.left(length), 0, PictureFormat::Gif87), whole);
    // The same picture after other bytes, as a reply may carry it.
    QCOMPARE(isWholePicture("xyz" + m_gif.left(length), 3, PictureFormat::Gif87), whole);
}

void TestWholePicture::everyCutOfARadarGifFails()
{
    // Every shorter length must fail. Appending a semicolon is skipped at size - 1, where it would
    // rebuild the whole picture.
    for (qsizetype length = 0; length < m_gif.size(); ++length) {
        const QByteArray cut = m_gif.left(length);
        QVERIFY2(!isWholePicture(cut, 0, PictureFormat::Gif87), qPrintable(QString::number(length)));
        // A cut that happens to end with the trailer byte is no more whole.
        if (length < m_gif.size() - 1)
            QVERIFY2(!isWholePicture(cut + ';', 0, PictureFormat::Gif87), qPrintable(QString::number(length)));
    }
}

void TestWholePicture::pngChunks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("whole");

    QTest::newRow("the whole picture") << m_png << true;
    const QList<qsizetype> starts = chunkStarts(m_png);
    QCOMPARE(starts.last(), m_png.size());
    for (qsizetype i = 0; i + 1 < starts.size(); ++i)
        QTest::addRow("cut at chunk %lld", qlonglong(i)) << m_png.left(starts[i]) << false;
    QByteArray badCrc = m_png;
    // The byte before the second chunk's start is IHDR's last CRC byte, and flipping its low bit
    // must make the check fail.
    badCrc[starts[1] - 1] = char(badCrc[starts[1] - 1] ^ 1); // IHDR's CRC
    QTest::newRow("a wrong CRC") << badCrc << false;
    QTest::newRow("bytes after IEND") << m_png + "x" << false;
    // This drops IHDR by joining the signature to everything from the second chunk on.
    QTest::newRow("no IHDR first") << m_png.left(8) + m_png.mid(starts[1]) << false;
}

void TestWholePicture::pngChunks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, whole);
    QCOMPARE(isWholePicture(bytes, 0, PictureFormat::Png), whole);
}

void TestWholePicture::everyCutOfAPngFails()
{
    for (qsizetype length = 0; length < m_png.size(); ++length)
        QVERIFY2(!isWholePicture(m_png.left(length), 0, PictureFormat::Png), qPrintable(QString::number(length)));
}

void TestWholePicture::picturesAreFound_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("moreFormats");
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<PictureFormat>("format");

    // The PNG signature is built with its eight-byte length given explicitly.
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QTest::newRow("GIF87a") << QByteArray("xxGIF87a") << false << qsizetype(2) << PictureFormat::Gif87;
    QTest::newRow("GIF89a without the setting")
        << QByteArray("GIF89a") << false << qsizetype(-1) << PictureFormat::None;
    QTest::newRow("PNG without the setting") << png << false << qsizetype(-1) << PictureFormat::None;
    // GIF89a and PNG are found only when moreFormats is true. Whatever the format, the earliest
    // signature in the reply is the one reported.
    QTest::newRow("GIF89a with the setting") << QByteArray("xGIF89a") << true << qsizetype(1) << PictureFormat::Gif89;
    QTest::newRow("PNG with the setting") << "x" + png << true << qsizetype(1) << PictureFormat::Png;
    QTest::newRow("the first one counts") << "x" + png + "GIF87a" << true << qsizetype(1) << PictureFormat::Png;
    QTest::newRow("a GIF87 before a PNG") << "GIF87a" + png << true << qsizetype(0) << PictureFormat::Gif87;
}

void TestWholePicture::picturesAreFound()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, moreFormats);
    QFETCH(qsizetype, offset);
    QFETCH(PictureFormat, format);
    const PictureStart found = findPicture(reply, moreFormats);
    QCOMPARE(found.offset, offset);
    QCOMPARE(found.format, format);
}

QTEST_GUILESS_MAIN(TestWholePicture)
#include "test_whole_picture.moc"
