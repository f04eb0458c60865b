#include "RetrievalCycle.h"

#include "FetchJob.h"
#include "ReplyJudge.h"
#include "config/ImageDirectory.h"
#include "http/CurlSession.h"
#include "http/Http1.h"
#include "pictures/FilePrefix.h"
#include "state/Counters.h"
#include "store/PictureFlusher.h"
#include "store/Retention.h"

#include <QTimer>

#include <cmath>
#include <limits>

namespace stormtap {

namespace {

constexpr qint64 DayMs = 24 * 3600 * 1000;
constexpr qint64 FinishMs = 2000;

// A hand-edited (or missing) GLAVEN.CFG may hold any number; a round period
// stays within a second and a year. A round with entries lasts longer than a
// second anyway (each fetch pauses one); the floor keeps rounds of an empty
// fetch list from following each other every millisecond.
constexpr qint64 ShortestRoundMs = 1000;

qint64 refreshMs(double minutes)
{
    if (!std::isfinite(minutes) || minutes <= 0)
        return ShortestRoundMs;
    return std::max(ShortestRoundMs, qint64(std::llround(std::min(minutes, 365.0 * 24 * 60) * 60000.0)));
}

} // namespace

RetrievalCycle::RetrievalCycle(State &state, Clock &clock, std::function<void()> getConfig, QObject *parent)
    : QObject(parent), m_state(state), m_clock(&clock), m_getConfig(std::move(getConfig)), m_alarm(clock),
      m_roundDeadline(clock), m_flusher(std::make_unique<PictureFlusher>())
{
    connect(&m_alarm, &Alarm::rang, this, &RetrievalCycle::alarmRang);
    connect(&m_roundDeadline, &Alarm::rang, this, &RetrievalCycle::roundDeadlinePassed);
    connect(m_flusher.get(), &PictureFlusher::flushed, this, [this](const FlushResult &result) {
        emit told(news::PicturesFlushed{result.durable, result.problem});
    });
    makeSlots(0);
}

RetrievalCycle::~RetrievalCycle()
{
    // Nothing is told any more: whoever listened may be gone already.
    disconnect(this, &RetrievalCycle::told, nullptr, nullptr);
    m_flusher->setFollowUp(nullptr);
    m_phase = Phase::Idle;
    m_jobs.clear();
    m_http.clear(); // before the session they share
}

void RetrievalCycle::setPicturesFollowUp(std::function<FlushFollowUp()> prepare)
{
    m_flusher->setFollowUp(std::move(prepare));
}

FlushResult RetrievalCycle::flushNow() { return m_flusher->flushNow(); }

std::optional<FlushResult> RetrievalCycle::flushWithin(std::chrono::milliseconds limit)
{
    return m_flusher->flushWithin(limit);
}

void RetrievalCycle::makeSlots(int connections)
{
    m_jobs.clear();
    m_http.clear();
    m_parallel = connections > 0;
    const int count = m_parallel ? connections : 1;
    m_session = std::make_unique<CurlSession>(count);
    for (int i = 0; i < count; ++i) {
        m_http.push_back(std::make_unique<HTTP1>(*m_session));
        connect(m_http.back().get(), &HTTP1::serverDistrusted, this,
                [this](const QString &origin) { emit told(news::ServerDistrusted{origin}); });
        m_jobs.push_back(std::make_unique<FetchJob>(m_state, *m_clock, *m_http.back(), !m_parallel));
        m_jobs.back()->setPictureSync(&m_flusher->pictures());
        connect(m_jobs.back().get(), &FetchJob::told, this, &RetrievalCycle::told);
        connect(m_jobs.back().get(), &FetchJob::ended, this, &RetrievalCycle::jobEnded);
    }
}

void RetrievalCycle::setParallel(int connections)
{
    if (!isRunning())
        makeSlots(std::max(0, connections));
}

void RetrievalCycle::setClock(Clock &clock)
{
    m_clock = &clock;
    m_alarm.setClock(clock);
    m_roundDeadline.setClock(clock);
    for (const auto &job : m_jobs)
        job->setClock(clock);
}

void RetrievalCycle::start()
{
    if (isRunning())
        return;
    m_phase = Phase::Fetching;
    ++m_runNumber;
    m_state.StopRequested = 0;
    m_tidying.forget();
    if (m_getConfig)
        m_getConfig();
    if (!takeCollectionLock())
        return;
    // The server field is read once a run; every request of the run goes there.
    m_server = runServer(m_state.settings);
    m_state.RoundNumber = 1;
    emit told(news::RunStarted{m_state.settings.LoopCount});
    startRound();
}

// Another retrieval writing the same folder would overwrite this run's
// pictures and it this one's: the run does not begin, and nothing is written.
// A folder that cannot be locked (it is missing, say) cannot be written either:
// each store then says why.
bool RetrievalCycle::takeCollectionLock()
{
    const QString directory = imageDirectoryPath(m_state.settings.ImageDirectory, m_state.ProgramDirectory);
    if (directory.isEmpty())
        return true;
    const bool heldBefore = m_lock.isHeld();
    const CollectionLock::State taken = m_lock.take(directory);
    if (taken == CollectionLock::HeldByAnother) {
        m_phase = Phase::Idle;
        emit told(news::CollectionBusy{directory, m_lock.holder()});
        emit told(news::RunEnded{false});
        return false;
    }
    m_releaseLockAtEnd = taken == CollectionLock::Held && !heldBefore;
    return true;
}

void RetrievalCycle::startRound()
{
    PrunedArchive pruned;
    // What a writer killed mid-write left in the image directory goes before
    // this round writes there (FolderTidying.h).
    const QString directory = imageDirectoryPath(m_state.settings.ImageDirectory, m_state.ProgramDirectory);
    const QDateTime now = m_clock->localNow();
    if (!directory.isEmpty()) {
        m_tidying.beforeRound(directory, m_state, m_clock->monotonicMs());
        pruned = pruneEntriesArchive(m_state, directory, now.toUTC());
    }
    m_phase = Phase::Fetching;
    m_next = 1;
    m_state.EntryIndex = 1;
    m_round = news::RoundEnded{m_state.RoundNumber};
    const qint64 period = refreshMs(m_state.settings.RefreshMinutes);
    m_state.NextCheckTime = m_clock->monotonicMs() + period;
    const bool last = m_state.RoundNumber >= m_state.settings.LoopCount;
    emit told(
        news::RoundStarted{m_state.RoundNumber, now, last ? QDateTime() : now.addMSecs(period), m_state.NextCheckTime});
    if (!pruned.removed.isEmpty())
        emit told(news::ArchivePruned{int(pruned.removed.size()), pruned.prefixes, pruned.oldestKept});
    setRoundSwitch(true);
    if (m_parallel) {
        const qint64 twoFetches = 2 * qint64(m_state.RequestTimeoutSeconds) * 1000;
        m_roundDeadline.setIn(std::max(twoFetches, std::min(period, LongestRoundMs)), WaitKind::Reply);
    }
    fill();
}

// Every fetch still running ends, and every entry not yet begun ends unfetched,
// each saying so on its line.
void RetrievalCycle::roundDeadlinePassed()
{
    if (m_phase != Phase::Fetching)
        return;
    const FetchOutcome outcome{FetchOutcome::RoundTimedOut};
    // A fill the ends below schedule comes after roundDone() has moved the phase on.
    for (const auto &job : m_jobs)
        job->roundDeadlinePassed();
    for (; m_next <= m_state.EntryCount; m_next = saturatingIncrement(m_next)) {
        ++m_round.failed;
        emit told(news::EntryEnded{m_next, outcome, filePrefix(m_state.Selections[m_next].ImagePath)});
        if (m_next == std::numeric_limits<qint16>::max())
            break;
    }
    emit told(news::Downloading{false});
    if (m_phase != Phase::Fetching || m_state.StopRequested)
        return; // stopped by whoever was told
    roundDone();
}

// The next entry starts from the event loop, so that the events that came in
// the meantime are served first and no fetch begins inside another's end.
void RetrievalCycle::scheduleFill()
{
    if (m_fillPending)
        return;
    m_fillPending = true;
    QTimer::singleShot(0, this, [this] {
        m_fillPending = false;
        fill();
    });
}

void RetrievalCycle::fill()
{
    if (m_phase != Phase::Fetching)
        return;
    for (const auto &job : m_jobs) {
        if (job->busy())
            continue;
        if (m_state.StopRequested || m_next > m_state.EntryCount)
            break;
        const qint16 current = m_next;
        m_next = saturatingIncrement(m_next);
        m_state.EntryIndex = current;
        emit told(news::Downloading{true});
        job->begin(current, m_server);
        if (m_phase != Phase::Fetching)
            return; // the fetch ended at once and ended the run
    }
    if (!anyBusy() && m_next > m_state.EntryCount)
        roundDone();
}

bool RetrievalCycle::anyBusy() const
{
    return std::any_of(m_jobs.begin(), m_jobs.end(), [](const auto &job) { return job->busy(); });
}

void RetrievalCycle::jobEnded(const news::EntryEnded &ended)
{
    const FetchOutcome &outcome = ended.outcome;
    if (!anyBusy())
        emit told(news::Downloading{false});
    if (outcome.kind == FetchOutcome::Stored) {
        ++m_round.stored;
    } else if (outcome.kind == FetchOutcome::NotModified) {
        ++m_round.unchanged;
    } else if (outcome.failed()) {
        ++m_round.failed;
    }
    // A rejected password ends the round after this fetch; the next round tries again.
    if (outcome.accessDenied())
        m_next = saturatingIncrement(m_state.EntryCount);
    // The line that says "stored" comes first: the picture is in its place,
    // and its flush follows within a second (a stop that the line led to has
    // flushed it already).
    emit told(ended);
    if (m_phase != Phase::Fetching || m_state.StopRequested)
        return;
    if (outcome.kind == FetchOutcome::Stored)
        m_flusher->pictureStored();
    scheduleFill();
}

void RetrievalCycle::roundDone()
{
    m_roundDeadline.cancel();
    m_state.EntryIndex = saturatingIncrement(m_state.EntryCount);
    setRoundSwitch(false);
    // The round is over once its pictures are durable; the event loop goes on
    // meanwhile (STOP included).
    m_phase = Phase::Flushing;
    const quint64 run = m_runNumber;
    m_flusher->flush([this, run](const FlushResult &) {
        if (run == m_runNumber && m_phase == Phase::Flushing)
            roundDurable();
    });
}

void RetrievalCycle::roundDurable()
{
    m_phase = Phase::Fetching;
    emit told(m_round);
    if (m_phase != Phase::Fetching || m_state.StopRequested)
        return; // stopped from the round's end
    if (m_state.RoundNumber == m_state.settings.LoopCount) {
        m_phase = Phase::Finishing;
        m_alarm.setIn(m_finishWait ? FinishMs : 0, WaitKind::Pause);
        return;
    }
    m_state.RoundNumber = saturatingIncrement(m_state.RoundNumber);
    // The next round starts once NextCheckTime has passed; the events are
    // served at least once in between.
    m_phase = Phase::Waiting;
    m_alarm.setAt(m_state.NextCheckTime, WaitKind::Pause);
}

void RetrievalCycle::alarmRang()
{
    if (m_phase == Phase::Waiting) {
        startRound();
    } else if (m_phase == Phase::Finishing) {
        end(true);
    }
}

void RetrievalCycle::setRoundSwitch(bool on)
{
    for (const auto &http : m_http)
        http->setRoundSwitch(on);
    // Off, the connections go at once, or with the request that still runs.
    if (!on)
        m_session->closeConnections();
}

void RetrievalCycle::roundSwitchOff() { setRoundSwitch(false); }

void RetrievalCycle::stop()
{
    if (!isRunning())
        return;
    m_state.EntryIndex = saturatingIncrement(m_state.EntryCount);
    m_state.RoundNumber = saturatingIncrement(m_state.settings.LoopCount);
    m_state.NextCheckTime = m_clock->monotonicMs() - DayMs;
    m_state.StopRequested = 1;
    m_next = m_state.EntryIndex;
    ++m_runNumber;
    for (const auto &job : m_jobs)
        job->stop();
    // What the run stored so far is made durable all the same.
    m_flusher->flush();
    end(false);
}

void RetrievalCycle::end(bool allRounds)
{
    m_alarm.cancel();
    m_roundDeadline.cancel();
    m_phase = Phase::Idle;
    if (m_releaseLockAtEnd)
        m_lock.release();
    m_releaseLockAtEnd = false;
    emit told(news::RunEnded{allRounds});
}

} // namespace stormtap
