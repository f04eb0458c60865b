/*
 * Batches the work of making stored pictures durable. pictureStored asks for a flush, which starts
 * at once or is deferred by the single-shot timer, so flushes begin at most once per MostDelayMs.
 * flush(done) asks for one now and adds a callback. m_pictures.flush() runs on a worker thread
 * started on first need and woken via m_flushAsked under m_workerLock. Its result is posted back
 * to this object's thread, where flushEnded emits flushed and runs the callbacks.
 */
#include "PictureFlusher.h"

namespace stormtap {

PictureFlusher::PictureFlusher(QObject *parent) : QObject(parent)
{
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, [this] {
        if (!m_running && m_wanted)
            startFlush();
    });
}

PictureFlusher::~PictureFlusher()
{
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
        // When a flush and quit are both asked, the flush runs first; quit ends the loop only once
        // no flush waits.
        m_workerWake.wait(lock, [this] { return m_flushAsked || m_quit; });
        if (!m_flushAsked)
            return;
        m_flushAsked = false;
        m_flushing = true;
        lock.unlock();
        // The worker touches nothing but the batch; its end is posted back.
        const QString problem = m_pictures.flush();
        QMetaObject::invokeMethod(
            this, [this, problem] { flushEnded(problem); }, Qt::QueuedConnection);
        lock.lock();
        m_flushing = false;
        m_workerWake.notify_all();
    }
}

void PictureFlusher::waitForWorker()
{
    std::unique_lock<std::mutex> lock(m_workerLock);
    m_workerWake.wait(lock, [this] { return !m_flushAsked && !m_flushing; });
}

void PictureFlusher::pictureStored()
{
    m_wanted = true;
    if (m_running || m_due.isActive())
        return; // flushEnded() looks again
    // With no earlier start, the flush begins now. Otherwise the timer covers the rest: 300 ms
    // after the last start, it waits MostDelayMs minus 300.
    const qint64 since = m_sinceStart.isValid() ? m_sinceStart.elapsed() : MostDelayMs;
    if (since >= MostDelayMs)
        startFlush();
    else
        m_due.start(int(MostDelayMs - since));
}

void PictureFlusher::flush(Done done)
{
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
    // Even with nothing to flush, the end is posted rather than called, so callbacks never run
    // inside flush() itself.
    if (m_pictures.empty()) {
        // Everything stored is durable already, as at the end of a round
        // whose last picture has just been flushed.
        QMetaObject::invokeMethod(
            this, [this] { flushEnded(QString()); }, Qt::QueuedConnection);
        return;
    }
    if (!m_worker.joinable())
        m_worker = std::thread([this] { work(); });
    {
        std::lock_guard<std::mutex> guard(m_workerLock);
        m_flushAsked = true;
    }
    m_workerWake.notify_all();
}

void PictureFlusher::flushEnded(const QString &problem)
{
    m_running = false;
    // The list is moved out first, so a callback that calls flush() queues its own callback for a
    // new flush instead of joining this list.
    std::vector<Done> told = std::move(m_current);
    m_current.clear();
    emit flushed(problem, !m_wanted);
    for (const Done &done : told) {
        if (done)
            done(problem);
    }
    if (m_running)
        return; // one of them asked for another flush
    if (!m_next.empty())
        startFlush();
    else if (m_wanted)
        pictureStored();
}

QString PictureFlusher::flushNow()
{
    waitForWorker();
    m_running = false;
    m_due.stop();
    m_wanted = false;
    return m_pictures.flush();
}

} // namespace stormtap
