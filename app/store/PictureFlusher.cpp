/*
 * Batches directory syncs onto one worker thread and reports their end back on the object's
 * thread. pictureStored and flush start a batch, spaced by the one-second delay or at once.
 * handToWorker passes the batch to work(), which posts flushEnded. flushEnded tells the callbacks
 * and may start the next batch. The worker shares flags, follow-up work and outcome with the
 * object only under m_workerLock. flushNow and flushWithin wait for the worker and take its
 * outcome themselves.
 */
#include "PictureFlusher.h"

namespace stormtap {

PictureFlusher::PictureFlusher(QObject *parent) : QObject(parent)
{
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, [this] {
        // A flush under way when the timer fires is left alone. flushEnded sees m_wanted and
        // schedules again.
        if (!m_running && m_wanted)
            startFlush();
    });
}

PictureFlusher::~PictureFlusher()
{
    // flushNow first waits for the worker to be idle, so the quit below never cuts a batch short.
    flushNow();
    {
        std::lock_guard<std::mutex> guard(m_workerLock);
        m_quit = true;
    }
    m_workerWake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void PictureFlusher::work()
{
    std::unique_lock<std::mutex> lock(m_workerLock);
    for (;;) {
        m_workerWake.wait(lock, [this] { return m_flushAsked || m_quit; });
        // A quit while a flush is asked still runs that flush first; only an idle worker leaves.
        if (!m_flushAsked)
            return;
        m_flushAsked = false;
        // Set before the lock is dropped, so waitForWorker sees the worker as busy for the whole
        // sync.
        m_flushing = true;
        const std::function<QString()> followUp = std::move(m_followUpWork);
        m_followUpWork = nullptr;
        lock.unlock();
        // The worker touches nothing but the batch and the follow-up; its end is posted back.
        Outcome outcome;
        outcome.problem = m_pictures.flush();
        if (followUp)
            outcome.followUpProblem = followUp();
        lock.lock();
        m_outcome = std::move(outcome);
        m_flushing = false;
        // The call is queued, so flushEnded runs on the object's thread. The notify wakes any
        // waitForWorker caller, which shares this condition variable.
        QMetaObject::invokeMethod(this, &PictureFlusher::flushEnded, Qt::QueuedConnection);
        m_workerWake.notify_all();
    }
}

void PictureFlusher::waitForWorker()
{
    std::unique_lock<std::mutex> lock(m_workerLock);
    m_workerWake.wait(lock, [this] { return !m_flushAsked && !m_flushing; });
}

bool PictureFlusher::waitForWorkerUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_workerLock);
    return m_workerWake.wait_until(lock, deadline, [this] { return !m_flushAsked && !m_flushing; });
}

std::optional<PictureFlusher::Outcome> PictureFlusher::takeOutcome()
{
    std::lock_guard<std::mutex> guard(m_workerLock);
    std::optional<Outcome> outcome = std::move(m_outcome);
    m_outcome.reset();
    return outcome;
}

void PictureFlusher::setFollowUp(std::function<FollowUp()> prepare)
{
    m_prepareFollowUp = std::move(prepare);
    if (!m_prepareFollowUp)
        m_followUpDone = nullptr;
}

PictureFlusher::FollowUp PictureFlusher::prepareFollowUp()
{
    return m_prepareFollowUp ? m_prepareFollowUp() : FollowUp();
}

void PictureFlusher::pictureStored()
{
    m_wanted = true;
    if (m_running || m_due.isActive())
        return; // flushEnded() looks again
    // A flush that started 300 ms ago gives a 700 ms timer. With none started yet, since equals
    // MostDelayMs and the flush starts at once.
    const qint64 since = m_sinceStart.isValid() ? m_sinceStart.elapsed() : MostDelayMs;
    if (since >= MostDelayMs)
        startFlush();
    else
        m_due.start(int(MostDelayMs - since));
}

void PictureFlusher::flush(Done done)
{
    // A flush under way may have taken its directories before this call's pictures were added, so
    // this callback waits for the next flush.
    m_next.push_back(std::move(done));
    if (!m_running)
        startFlush();
}

void PictureFlusher::startFlush()
{
    m_due.stop();
    m_running = true;
    m_wanted = false;
    m_current = std::move(m_next);
    m_next.clear();
    m_sinceStart.start();
    FollowUp followUp = prepareFollowUp();
    m_followUpDone = followUp.work ? std::move(followUp.done) : nullptr;
    // Even with nothing to sync, the end is posted, so callbacks are told from the event loop and
    // never inside flush().
    if (m_pictures.empty() && !followUp.work) {
        // Everything stored is durable already, as at the end of a round
        // whose last picture has just been flushed.
        {
            std::lock_guard<std::mutex> guard(m_workerLock);
            m_outcome = Outcome();
        }
        QMetaObject::invokeMethod(this, &PictureFlusher::flushEnded, Qt::QueuedConnection);
        return;
    }
    handToWorker(std::move(followUp.work));
}

void PictureFlusher::handToWorker(std::function<QString()> followUpWork)
{
    if (!m_worker.joinable())
        m_worker = std::thread([this] { work(); });
    {
        std::lock_guard<std::mutex> guard(m_workerLock);
        m_flushAsked = true;
        m_followUpWork = std::move(followUpWork);
    }
    m_workerWake.notify_all();
}

void PictureFlusher::flushEnded()
{
    const std::optional<Outcome> outcome = takeOutcome();
    if (!outcome)
        return; // flushNow() took it
    // Cleared before the callbacks, so a callback that calls flush() starts a new batch, which the
    // check below notices.
    m_running = false;
    if (const auto done = std::exchange(m_followUpDone, nullptr))
        done(outcome->followUpProblem);
    std::vector<Done> told = std::move(m_current);
    m_current.clear();
    const FlushResult result = FlushResult::of(outcome->problem);
    emit flushed(result);
    for (const Done &done : told) {
        if (done)
            done(result);
    }
    if (m_running)
        return; // one of them asked for another flush
    if (!m_next.empty())
        startFlush();
    else if (m_wanted)
        pictureStored();
}

// Once the worker is idle: a flush that ended unheard is told here (its
// follow-up), and nothing is due any more. Returns that flush's outcome.
std::optional<PictureFlusher::Outcome> PictureFlusher::endFlushUnderWay()
{
    std::optional<Outcome> unheard = takeOutcome();
    if (unheard) {
        if (const auto done = std::exchange(m_followUpDone, nullptr))
            done(unheard->followUpProblem);
    }
    m_running = false;
    // The timer and m_wanted are dropped because the caller goes on to flush everything itself.
    m_due.stop();
    m_wanted = false;
    return unheard;
}

std::optional<FlushResult> PictureFlusher::flushWithin(std::chrono::milliseconds limit)
{
    // One deadline covers both waits, so the whole call is bounded by `limit`.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    if (!waitForWorkerUntil(deadline))
        return std::nullopt;
    const std::optional<Outcome> unheard = endFlushUnderWay();
    FollowUp followUp = prepareFollowUp();
    if (m_pictures.empty() && !followUp.work)
        return FlushResult::of(unheard ? unheard->problem : QString());
    m_followUpDone = followUp.work ? std::move(followUp.done) : nullptr;
    handToWorker(std::move(followUp.work));
    if (!waitForWorkerUntil(deadline))
        return std::nullopt;
    const std::optional<Outcome> last = endFlushUnderWay();
    QString problem = last ? last->problem : QString();
    // The later flush's problem wins. The earlier one's is returned only when the later succeeded,
    // so a failed batch followed by a clean one still reports the failure.
    if (problem.isEmpty() && unheard)
        problem = unheard->problem;
    return FlushResult::of(problem);
}

FlushResult PictureFlusher::flushNow()
{
    waitForWorker();
    const std::optional<Outcome> unheard = endFlushUnderWay();
    // The sync and the follow-up run inline on the calling thread, with no worker or event loop
    // involved.
    QString problem = m_pictures.flush();
    if (problem.isEmpty() && unheard)
        problem = unheard->problem;
    const FollowUp followUp = prepareFollowUp();
    if (followUp.work) {
        const QString followUpProblem = followUp.work();
        if (followUp.done)
            followUp.done(followUpProblem);
    }
    return FlushResult::of(problem);
}

} // namespace stormtap
