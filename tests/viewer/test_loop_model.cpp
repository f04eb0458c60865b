/*
 * Checks how a loop of frames is chosen from an entry's files, how that choice is kept as text,
 * how LoopModel loads frames and reports broken ones, and the order in which frames play. Most
 * tests build ImageFile lists in memory, one minute apart. Only the LoopModel test writes real
 * files, since the model decodes them itself and reports through framesReady. selectLoop takes a
 * predicate that marks a file broken, which lets the selection tests fake broken pictures by name.
 */
#include "LoopChoice.h"
#include "LoopModel.h"
#include "LoopPlayback.h"
#include "Pictures.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace stormtap::viewer;

namespace {

// Files one minute apart, oldest first, named by `names`.
std::vector<ImageFile> filesNamed(const QStringList &names)
{
    std::vector<ImageFile> files;
    for (int i = 0; i < names.size(); ++i)
        files.push_back({QStringLiteral("/images/") + names[i], names[i], baseTime().addSecs(60 * i), 1000, {}});
    return files;
}

QStringList timeStampNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("KOKX_%1%2.gif").arg(10 + i / 60).arg(i % 60, 2, 10, QLatin1Char('0'));
    return names;
}

QStringList namesOf(const std::vector<ImageFile> &files, const std::vector<int> &indices)
{
    QStringList names;
    for (int index : indices)
        names << files[size_t(index)].name;
    return names;
}

} // namespace

class TestLoopModel : public QObject {
    Q_OBJECT
private slots:
    void selection_data();
    void selection();
    void choiceIsKeptAsText_data();
    void choiceIsKeptAsText();
    void brokenPicturesDoNotShortenTheLoop();
    void playingOrder_data();
    void playingOrder();
    void oneRoundOfPlaying_data();
    void oneRoundOfPlaying();
};

void TestLoopModel::selection_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("broken");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<int>("leftOut");

    const QStringList rotated{"KENX1.gif", "KENX2.gif", "KENX3.gif", "KENX4.gif", "KENX5.gif",
                              "KENX6.gif", "KENX7.gif", "KENX8.gif", "KENX9.gif"};
    QTest::newRow("newest 5 of 9 rotated")
        << rotated << "count:5" << QStringList() << rotated.mid(4) << QStringList() << 4;
    // KENX9 and KENX6 are broken, so KENX3 and KENX4 fill in. The broken files are listed in file
    // order, and only KENX1 and KENX2 are left out.
    QTest::newRow("newest 5, two broken: older whole ones fill in")
        << rotated << "count:5" << QStringList{"KENX9.gif", "KENX6.gif"}
        << QStringList{"KENX3.gif", "KENX4.gif", "KENX5.gif", "KENX7.gif", "KENX8.gif"}
        << QStringList{"KENX6.gif", "KENX9.gif"} << 2;
    // Only KENX1 and KENX3 are whole, so the loop holds two frames, fewer than asked, and nothing
    // is left out.
    QTest::newRow("more broken than older pictures")
        << rotated.mid(0, 4) << "count:3" << QStringList{"KENX2.gif", "KENX4.gif"}
        << QStringList{"KENX1.gif", "KENX3.gif"} << QStringList{"KENX2.gif", "KENX4.gif"} << 0;
    QTest::newRow("count larger than the pictures")
        << rotated << "count:30" << QStringList() << rotated << QStringList() << 0;

    const QStringList day = timeStampNames(400); // one a minute
    // The newest file is at minute 399, and a 30-minute span reaches back to minute 369 inclusive,
    // which makes 31 frames and leaves 369 out.
    QTest::newRow("last 30 minutes of time stamps")
        << day << "span:30" << QStringList() << day.mid(369) << QStringList() << 369;
    // A 60-minute span covers minutes 339 to 399; the broken file at 380 leaves a gap instead of
    // pulling in minute 338.
    QTest::newRow("last hour, a broken one is skipped, not replaced")
        << day << "span:60" << QStringList{day[380]} << (day.mid(339, 41) + day.mid(381)) << QStringList{day[380]}
        << 339;
    // Span 0 takes every file, capped at the newest MostFrames.
    QTest::newRow("all: at most the newest 240")
        << day << "span:0" << QStringList() << day.mid(400 - LoopChoice::MostFrames) << QStringList()
        << 400 - LoopChoice::MostFrames;
    QTest::newRow("span longer than the pictures")
        << day.mid(0, 20) << "span:180" << QStringList() << day.mid(0, 20) << QStringList() << 0;
    QTest::newRow("no pictures") << QStringList() << "count:30" << QStringList() << QStringList() << QStringList() << 0;
}

void TestLoopModel::selection()
{
    QFETCH(QStringList, names);
    QFETCH(QString, choice);
    QFETCH(QStringList, broken);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, skipped);
    QFETCH(int, leftOut);
    const std::vector<ImageFile> files = filesNamed(names);
    const QSet<QString> brokenNames(broken.begin(), broken.end());
    const LoopSelection selection = selectLoop(files, LoopChoice::fromKey(choice),
                                               [&](const ImageFile &file) { return brokenNames.contains(file.name); });
    QCOMPARE(namesOf(files, selection.frames), frames);
    QCOMPARE(namesOf(files, selection.broken), skipped);
    QCOMPARE(selection.leftOut, leftOut);
}

void TestLoopModel::choiceIsKeptAsText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("span");
    QTest::newRow("count") << "count:60" << 60 << -1;
    // A span key keeps the default count of 30; a count key gives spanMinutes -1.
    QTest::newRow("span") << "span:180" << 30 << 180;
    QTest::newRow("all") << "span:0" << 30 << 0;
    QTest::newRow("nothing kept yet: the newest 30") << "" << 30 << -1;
    QTest::newRow("garbage: the newest 30") << "count:lots" << 30 << -1;
    QTest::newRow("too many: the most a loop holds") << "count:100000" << LoopChoice::MostFrames << -1;
}

void TestLoopModel::choiceIsKeptAsText()
{
    QFETCH(QString, key);
    QFETCH(int, count);
    QFETCH(int, span);
    const LoopChoice choice = LoopChoice::fromKey(key);
    QCOMPARE(choice.count, count);
    QCOMPARE(choice.spanMinutes, span);
    // Writing a choice out as a key and reading it back must give an equal choice.
    QCOMPARE(LoopChoice::fromKey(choice.key()), choice);
}

void TestLoopModel::brokenPicturesDoNotShortenTheLoop()
{
    // 35 time-stamped pictures, two of the newest 30 broken on disk.
    QTemporaryDir dir;
    const QByteArray whole = gifPicture(Qt::white);
    const QByteArray busy = busyGifPicture();
    std::vector<ImageFile> files;
    for (int i = 0; i < 35; ++i) {
        const QString name = QStringLiteral("KOKX_12%1.gif").arg(i, 2, 10, QLatin1Char('0'));
        QByteArray bytes = whole;
        // Half of a busy picture followed by the ';' trailer byte, so its image data ends early.
        if (i == 34)
            bytes = busy.left(busy.size() / 2) + ';'; // its image data stops early
        if (i == 20)
            bytes = "<html>Not found</html>";
        writeFileAt(dir.filePath(name), bytes, baseTime().addSecs(60 * i));
        files.push_back({dir.filePath(name), name, baseTime().addSecs(60 * i), bytes.size(), {}});
    }
    LoopModel model;
    model.setPictureSize(QSize(80, 60));
    model.setFiles(files);
    QSignalSpy ready(&model, &LoopModel::framesReady);
    QTRY_VERIFY(!ready.isEmpty());
    // The newest 30 would be files 5 to 34. Files 20 and 34 are broken, so files 3 and 4 fill in,
    // giving 30 frames from KOKX_1203 to KOKX_1233 and leaving files 0 to 2 out.
    QCOMPARE(model.frameCount(), 30);
    QCOMPARE(model.frameFile(0).name, QStringLiteral("KOKX_1203.gif"));
    QCOMPARE(model.frameFile(29).name, QStringLiteral("KOKX_1233.gif"));
    // Each skipped file is named together with the reason it failed.
    QCOMPARE(model.skipped(), (QStringList{"KOKX_1220.gif (not a GIF)", "KOKX_1234.gif (cut short)"}));
    QCOMPARE(model.leftOut(), 3);
    // Kept at the pictures' own size in their own colours, whatever size they are drawn at.
    QCOMPARE(model.frameImage(0).size(), QSize(40, 30));
    QCOMPARE(model.frameImage(0).format(), QImage::Format_Indexed8);
}

void TestLoopModel::playingOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("rock");
    QTest::addColumn<QList<int>>("order"); // from frame 0, going forward
    QTest::newRow("round and round") << 3 << false << QList<int>{1, 2, 0, 1, 2, 0};
    // Rocking turns at each end without showing the end frame twice: 3 is followed by 2, and 0 by
    // 1.
    QTest::newRow("rocking turns at both ends") << 4 << true << QList<int>{1, 2, 3, 2, 1, 0, 1, 2};
    QTest::newRow("rocking two frames") << 2 << true << QList<int>{1, 0, 1, 0};
    QTest::newRow("one frame stays") << 1 << true << QList<int>{0, 0};
}

void TestLoopModel::playingOrder()
{
    QFETCH(int, count);
    QFETCH(bool, rock);
    QFETCH(QList<int>, order);
    // Play starts at frame 0, moving forward.
    PlayStep at{0, 1};
    QList<int> played;
    for (int i = 0; i < order.size(); ++i) {
        at = nextFrame(at.index, count, at.direction, rock);
        played << at.index;
    }
    QCOMPARE(played, order);
}

void TestLoopModel::oneRoundOfPlaying_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("rock");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("forward") << 4 << false << QList<int>{0, 1, 2, 3};
    // One rocking round of four frames is 0 1 2 3 2 1; the next round starts again at 0, so 0 is
    // not repeated at the end.
    QTest::newRow("rocking turns once at each end") << 4 << true << QList<int>{0, 1, 2, 3, 2, 1};
    QTest::newRow("rocking two frames") << 2 << true << QList<int>{0, 1};
    QTest::newRow("rocking one frame") << 1 << true << QList<int>{0};
    // With no frames, a round is empty.
    QTest::newRow("no frame") << 0 << true << QList<int>{};
}

void TestLoopModel::oneRoundOfPlaying()
{
    QFETCH(int, count);
    QFETCH(bool, rock);
    QFETCH(QList<int>, order);
    const std::vector<int> round = playOrder(count, rock);
    QCOMPARE(QList<int>(round.begin(), round.end()), order);
}

QTEST_MAIN(TestLoopModel)
#include "test_loop_model.moc"
