/*
 * Runs a round's entry fetches at the same time, one HTTP1 per slot over a shared CurlSession.
 * fetchRound loops: it judges slots whose request ended or times them out, refills free slots from
 * EntryIndex, then waits until the earliest slot deadline or until a reply signal calls changed().
 * The per-slot signal handlers from connectSlot collect headers and body into the slot and mark it
 * ended or failed. judge turns that into a FetchOutcome and a status line. A slot whose current is
 * 0 is free.
 */
#include "ParallelFetch.h"

#include "EntryRequest.h"
#include "Http1.h"
#include "ImageFiles.h"
#include "ReplyJudge.h"
#include "RetrievalDisplay.h"
#include "Waiter.h"
#include "state/Counters.h"

#include <algorithm>

namespace stormtap {

ParallelFetch::ParallelFetch(State &state, Waiter &waiter, RetrievalDisplay &display, int connections)
    : m_state(state), m_waiter(waiter), m_display(display), m_session(std::max(1, connections))
{
    // Zero or negative connections still give one slot, matching the session size. Each Slot sits
    // behind a unique_ptr so its address stays fixed while the vector grows, since the lambdas in
    // connectSlot capture it by reference.
    for (int i = 0; i < std::max(1, connections); ++i) {
        m_slots.push_back(std::make_unique<Slot>());
        m_slots.back()->http = new HTTP1(m_session, this);
        connectSlot(*m_slots.back());
    }
}

ParallelFetch::~ParallelFetch()
{
    stop();
    // Before the session they use goes.
    for (const auto &slot : m_slots)
        delete slot->http;
}

void ParallelFetch::connectSlot(Slot &slot)
{
    connect(slot.http, &HTTP1::header, this, [&slot](const QString &name, const QString &value) {
        takeReplyHeader(name, value, slot.lastModified, slot.contentLength);
    });
    connect(slot.http, &HTTP1::transfer, this, [&slot, this](qint32, const QByteArray &chunk) {
        // Reserves once, on the first chunk, and only when the announced length is positive and
        // within MaxBodyBytes, so a large claimed length cannot make it allocate past that limit.
        if (slot.body.isEmpty() && slot.contentLength > 0 && slot.contentLength <= double(slot.http->MaxBodyBytes))
            slot.body.reserve(qsizetype(slot.contentLength));
        slot.body.append(chunk);
    });
    connect(slot.http, &HTTP1::endOfTransfer, this, [&slot, this] {
        slot.ended = true;
        changed();
    });
    connect(slot.http, &HTTP1::failure, this,
            [&slot, this](int status, const QString &reason, FetchOutcome::Kind kind) {
        slot.ended = slot.failed = true;
        slot.status = status;
        slot.reason = reason;
        slot.kind = kind;
        changed();
    });
}

void ParallelFetch::changed()
{
    // The flag is the wait predicate in fetchRound; wake() lets waitUntil check it before the
    // deadline passes.
    m_changed = true;
    m_waiter.wake();
}

void ParallelFetch::setRoundSwitch(bool on)
{
    for (const auto &slot : m_slots)
        slot->http->setRoundSwitch(on);
    if (!on)
        m_session.closeConnections();
}

void ParallelFetch::stop()
{
    for (const auto &slot : m_slots) {
        slot->http->stop();
        slot->current = 0;
        slot->body.clear();
    }
}

// Why the entry ended without a request (an unsafe image path, no usable
// server); none when its request went out.
std::optional<FetchOutcome> ParallelFetch::launch(Slot &slot, qint16 current)
{
    const SelectionEntry &entry = m_state.Selections[current];
    const QString unsafe = unsafePathReason(entry.ImagePath);
    if (!unsafe.isEmpty())
        return FetchOutcome{FetchOutcome::UnsafePath, 0, 0, unsafe};
    if (!setUpEntryRequest(*slot.http, m_state.settings, entry))
        return FetchOutcome{FetchOutcome::NoServer};
    HTTP1 *http = slot.http;
    // The reset comes only after both checks pass, so a refused entry leaves the slot free and
    // untouched. It clears the previous reply's body, flags and header values but keeps the HTTP1,
    // the same Slot object the connectSlot lambdas refer to.
    slot = Slot();
    slot.http = http;
    slot.current = current;
    // With RequestTimeoutSeconds of 30, the deadline is 30000 ms after now.
    slot.deadline = m_waiter.now() + qint64(m_state.RequestTimeoutSeconds) * 1000;
    slot.http->start();
    return std::nullopt;
}

// Every fetch that stores nothing says why on its line.
FetchOutcome ParallelFetch::showFailed(qint16 current, const FetchOutcome &outcome)
{
    m_display.fetchFailed(outcome);
    // Entries are numbered from 1, status rows from 0.
    m_display.setStatusLine(current - 1, failedLine(m_state.Selections[current], outcome));
    return outcome;
}

FetchOutcome ParallelFetch::judge(Slot &slot)
{
    SelectionEntry &entry = m_state.Selections[slot.current];
    const int row = slot.current - 1;
    if (slot.failed) {
        const FetchOutcome outcome = replyFailure(slot.status, slot.reason, slot.kind, m_state.settings);
        if (outcome.kind == FetchOutcome::NotModified) {
            m_display.setStatusLine(row, repeatLine(entry));
            return outcome;
        }
        if (outcome.status == 401) {
            m_display.accessDenied();
            // Pushing EntryIndex past EntryCount ends the refill loop in fetchRound; slots already
            // in flight are still judged.
            m_state.EntryIndex = saturatingIncrement(m_state.EntryCount); // no further entry in this round
        }
        return showFailed(slot.current, outcome);
    }
    const Judgement judgement = judgeReply(m_state, entry, slot.body, slot.lastModified);
    slot.body.clear();
    if (judgement.newImage)
        m_display.newImageAlert();
    if (judgement.outcome.kind != FetchOutcome::Stored)
        return showFailed(slot.current, judgement.outcome);
    m_display.alertStart();
    const FetchOutcome outcome = storeJudgedPicture(entry, judgement, slot.lastModified);
    if (outcome.failed())
        return showFailed(slot.current, outcome);
    m_display.setStatusLine(row, lineAfterStore(entry, judgement, outcome));
    return outcome;
}

void ParallelFetch::fetchRound(const std::function<void(qint16 current, const FetchOutcome &outcome)> &ended)
{
    const auto report = [&](qint16 current, const FetchOutcome &outcome) {
        if (ended)
            ended(current, outcome);
    };
    m_display.setDownloading(true);
    for (;;) {
        if (m_state.StopRequested) {
            stop();
            break;
        }
        const qint64 now = m_waiter.now();
        for (const auto &slot : m_slots) {
            if (slot->current == 0 || m_state.StopRequested)
                continue;
            const qint16 current = slot->current;
            if (slot->ended) {
                const FetchOutcome outcome = judge(*slot);
                slot->current = 0;
                report(current, outcome);
            } else if (now > slot->deadline) {
                // An incomplete body is never stored.
                slot->http->stop();
                slot->current = 0;
                slot->body.clear();
                report(current, showFailed(current, FetchOutcome{FetchOutcome::TimedOut}));
            }
        }
        for (const auto &slot : m_slots) {
            // Keeps handing this slot entries while each is refused before a request goes out.
            // Each refusal is reported at once, and the loop stops at the first entry that
            // launches.
            while (slot->current == 0 && !m_state.StopRequested && m_state.EntryIndex <= m_state.EntryCount) {
                const qint16 current = m_state.EntryIndex;
                m_state.EntryIndex = saturatingIncrement(m_state.EntryIndex);
                const std::optional<FetchOutcome> notLaunched = launch(*slot, current);
                if (!notLaunched)
                    break;
                report(current, showFailed(current, *notLaunched));
            }
        }
        // Earliest deadline among slots in flight, or -1 when none is. Because free slots were
        // just refilled, -1 means the list is used up.
        qint64 deadline = -1;
        for (const auto &slot : m_slots) {
            if (slot->current != 0)
                deadline = deadline < 0 ? slot->deadline : std::min(deadline, slot->deadline);
        }
        // On STOP, the next pass of the loop stops every slot before leaving.
        if (m_state.StopRequested)
            continue;
        if (deadline < 0)
            break; // nothing in flight and nothing left: the round is over
        // Cleared just before waiting, so only a signal during the wait ends it early.
        m_changed = false;
        m_waiter.waitUntil(deadline, [this] { return m_changed || m_state.StopRequested != 0; }, WaitKind::Reply);
    }
    m_display.setDownloading(false);
}

} // namespace stormtap
