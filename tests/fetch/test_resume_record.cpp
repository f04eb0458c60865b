#include "ResumeRecord.h"
#include "state/State.h"

#include <QtTest>

using namespace stormtap;

// Which entries of a fetch list go on from the record of the last run.
class TestResumeRecord : public QObject {
    Q_OBJECT
private slots:
    void entriesGoOnOnlyWhereNothingChanged_data();
    void entriesGoOnOnlyWhereNothingChanged();
};

namespace {

ResumeRecord lastRun()
{
    return ResumeRecord{"/home/u/GLAVEN.CFG",
                        "radar.example",
                        80,
                        "/home/u/radar/",
                        {{"KENX", "Tue, 15 Nov 1994 08:12:31 GMT", 4},
                         {"KENXanbv.gif", "Tue, 15 Nov 1994 08:14:00 GMT", 12},
                         {"KENX", "Tue, 15 Nov 1994 08:20:00 GMT", 7}}};
}

} // namespace

void TestResumeRecord::entriesGoOnOnlyWhereNothingChanged_data()
{
    QTest::addColumn<QStringList>("fetchList");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("sequenceNumbers"); // 1: started afresh
    const QStringList same{"KENX", "KENXanbv.gif", "KENX"};
    QTest::newRow("the same fetch list") << same << "" << QList<int>{4, 12, 7};
    QTest::newRow("an entry removed, one added")
        << QStringList{"KABRxn1r.gif", "KENXanbv.gif"} << "" << QList<int>{1, 12};
    QTest::newRow("a path twice: taken in order") << QStringList{"KENX", "KENX", "KENX"} << "" << QList<int>{4, 7, 1};
    QTest::newRow("another server") << same << "server" << QList<int>{1, 1, 1};
    QTest::newRow("another port") << same << "port" << QList<int>{1, 1, 1};
    QTest::newRow("another image directory") << same << "directory" << QList<int>{1, 1, 1};
}

void TestResumeRecord::entriesGoOnOnlyWhereNothingChanged()
{
    QFETCH(QStringList, fetchList);
    QFETCH(QString, change);
    QFETCH(QList<int>, sequenceNumbers);
    State state;
    state.settings.Server = change == "server" ? "other.example" : "radar.example";
    state.settings.Port = change == "port" ? 8080 : 80;
    state.EntryCount = qint16(fetchList.size());
    for (int i = 0; i < fetchList.size(); ++i)
        state.Selections[i + 1] = SelectionEntry{fetchList[i], QString(), 1, QString()};
    const QString directory = change == "directory" ? "/mnt/radar/" : "/home/u/radar/";
    const ResumeRecord earlier = lastRun();

    const int resumed = resumeEntries(earlier, recordOf(state, "/home/u/GLAVEN.CFG", directory), state);
    QCOMPARE(resumed, int(std::count_if(sequenceNumbers.begin(), sequenceNumbers.end(), [](int n) { return n > 1; })));
    for (int i = 0; i < fetchList.size(); ++i) {
        const SelectionEntry &entry = state.Selections[i + 1];
        QCOMPARE(int(entry.SequenceNumber), sequenceNumbers[i]);
        if (sequenceNumbers[i] == 1) {
            QCOMPARE(entry.LastModified, QString());
        } else {
            const auto kept = std::find_if(earlier.entries.begin(), earlier.entries.end(), [&](const ResumeEntry &e) {
                return e.sequenceNumber == sequenceNumbers[i];
            });
            QCOMPARE(entry.LastModified, kept->lastModified);
        }
    }
}

QTEST_GUILESS_MAIN(TestResumeRecord)
#include "test_resume_record.moc"
