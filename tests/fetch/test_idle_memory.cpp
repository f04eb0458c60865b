#include "IdleMemory.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace stormtap;

// The fetcher keeps the heap a round uses until the round is over: a large
// block comes from the heap and stays there when it is freed, and only
// releaseIdleMemory() gives it back to the system.
class TestIdleMemory : public QObject {
    Q_OBJECT
private slots:
    void theHeapIsKeptUntilReleased();
};

void TestIdleMemory::theHeapIsKeptUntilReleased()
{
#ifndef __GLIBC__
    QSKIP("the heap settings are glibc's");
#else
    constexpr size_t Block = 4 << 20; // glibc maps a block this large on its own by default
    keepHeapForTheRound();
    // The heap's end, as a number: a char pointer would be compared as text.
    const auto heapEnd = [] { return quintptr(sbrk(0)); };
    const quintptr before = heapEnd();
    void *const block = std::malloc(Block);
    QVERIFY(block);
    std::memset(block, 1, Block);
    const quintptr grown = heapEnd();
    QVERIFY(grown - before >= Block); // taken from the heap
    std::free(block);
    QCOMPARE(heapEnd(), grown); // and kept there
    releaseIdleMemory();
    QVERIFY(heapEnd() < grown); // until the round is over
#endif
}

QTEST_GUILESS_MAIN(TestIdleMemory)
#include "test_idle_memory.moc"
