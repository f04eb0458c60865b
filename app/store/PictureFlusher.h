#pragma once

#include "FlushResult.h"
#include "PictureSync.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace stormtap {

// Makes a run's stored pictures durable in batches, on a thread of its own, so
// that no sync holds up the event loop: within a second of a stored picture
// (so that a record of it can follow soon), and whenever asked, as at the end
// of a round.
class PictureFlusher : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const FlushResult &result)>;

    using FollowUp = FlushFollowUp;

    explicit PictureFlusher(QObject *parent = nullptr);
    // Waits for a flush under way and flushes the rest, so that leaving the
    // event loop (EXIT) loses no picture to a power cut.
    ~PictureFlusher() override;

    // What a store hands its pictures to.
    PictureSync &pictures() { return m_pictures; }

    // Asked as each flush starts, on this object's thread, for what is to
    // follow its batch (nothing when `work` is empty). Setting none also
    // forgets the `done` of a follow-up under way: whoever set it may be gone.
    void setFollowUp(std::function<FollowUp()> prepare);

    // A picture was stored: a flush follows within a second.
    void pictureStored();
    // Flushes every picture stored so far; `done` (on this object's thread)
    // is told once they are durable, with why they could not be made so.
    void flush(Done done = nullptr);
    // The same, at once and in the calling thread, after a flush under way:
    // for the end of a process, when no event loop runs any more.
    FlushResult flushNow();
    // The same on the worker, waited for at most `limit`: for a stop that must
    // end soon. None when the flushes did not end in time; the worker then
    // still syncs, and the process must end without waiting for it.
    std::optional<FlushResult> flushWithin(std::chrono::milliseconds limit);

signals:
    // After every flush.
    void flushed(const stormtap::FlushResult &result);

private:
    static constexpr qint64 MostDelayMs = 1000;

    struct Outcome {
        QString problem;
        QString followUpProblem;
    };

    void startFlush();
    void flushEnded();
    void work();
    void waitForWorker();
    bool waitForWorkerUntil(std::chrono::steady_clock::time_point deadline);
    void handToWorker(std::function<QString()> followUpWork);
    std::optional<Outcome> endFlushUnderWay();
    std::optional<Outcome> takeOutcome();
    FollowUp prepareFollowUp();

    PictureSync m_pictures;
    std::function<FollowUp()> m_prepareFollowUp;
    // One worker for the run's flushes, started at the first: a flush a few
    // seconds apart should not pay for a thread each time.
    std::thread m_worker;
    std::mutex m_workerLock;
    std::condition_variable m_workerWake;
    bool m_flushAsked = false; // guarded by m_workerLock, as the four below
    bool m_flushing = false;
    bool m_quit = false;
    std::function<QString()> m_followUpWork;
    std::optional<Outcome> m_outcome; // the last flush's, until its end is handled here
    bool m_running = false;
    bool m_wanted = false;                               // pictures stored since the flush under way began
    std::vector<Done> m_current;                         // told when the flush under way ends
    std::vector<Done> m_next;                            // told when the one after it ends
    std::function<void(const QString &)> m_followUpDone; // told how the follow-up under way went
    QElapsedTimer m_sinceStart;
    QTimer m_due;
};

} // namespace stormtap
