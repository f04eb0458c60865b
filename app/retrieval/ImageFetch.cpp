#include "ImageFetch.h"

#include "EntryRequest.h"
#include "Http1.h"
#include "ImageFiles.h"
#include "RetrievalDisplay.h"
#include "Waiter.h"

#include <cmath>

namespace stormtap {

namespace {

// STOP: the status line keeps its "Getting" text; the screen is gone anyway.
FetchOutcome stopped() { return FetchOutcome{FetchOutcome::Stopped}; }

} // namespace

ImageFetch::ImageFetch(State &state, HTTP1 &http, Waiter &waiter, RetrievalDisplay &display)
    : m_state(state), m_http(http), m_waiter(waiter), m_display(display)
{
    connect(&http, &HTTP1::header, this, &ImageFetch::headerArrived);
    connect(&http, &HTTP1::transfer, this, &ImageFetch::transferArrived);
    connect(&http, &HTTP1::endOfTransfer, this, &ImageFetch::transferEnded);
    connect(&http, &HTTP1::failure, this, &ImageFetch::failureReported);
}

void ImageFetch::showLine(qint16 current, const QString &text)
{
    const int row = current - 1;
    if (m_display.statusLineCount() >= current)
        m_display.removeStatusLine(row);
    m_display.insertStatusLine(row, text);
}

// True when STOP ended the pause: every wait ends at once then, so that a
// stopped run unwinds without delay.
bool ImageFetch::pause(int seconds)
{
    m_waiter.waitUntil(m_waiter.now() + seconds * 1000, [this] { return m_state.StopRequested != 0; });
    return m_state.StopRequested != 0;
}

// Every fetch that stores nothing says why on its line.
FetchOutcome ImageFetch::failed(qint16 current, const FetchOutcome &outcome)
{
    m_display.fetchFailed(outcome);
    showLine(current, failedLine(m_state.Selections[current], outcome));
    return outcome;
}

FetchOutcome ImageFetch::GetNIDS(qint16 Current)
{
    const FetchOutcome outcome = fetch(Current);
    // However the fetch ended, nothing of its reply stays and the bar does not
    // look like a transfer still running.
    ReceiveBuffer.clear();
    ImageData.clear();
    m_display.setProgress(0);
    return outcome;
}

FetchOutcome ImageFetch::fetch(qint16 Current)
{
    SelectionEntry &E = m_state.Selections[Current];

    showLine(Current, QStringLiteral("Getting ") + E.DisplayText);
    if (pause(1))
        return stopped();

    const QString unsafe = unsafePathReason(E.ImagePath);
    if (!unsafe.isEmpty())
        return failed(Current, FetchOutcome{FetchOutcome::UnsafePath, 0, 0, unsafe});

    if (!setUpEntryRequest(m_http, m_state.settings, E))
        return failed(Current, FetchOutcome{FetchOutcome::NoServer});
    // Nothing of an earlier reply may count for this one.
    TransferComplete = false;
    ReceiveBuffer.clear();
    ImageData.clear();
    LastModifiedHeader.clear();
    ContentLength = 0;
    m_failure = Failure();
    m_http.start();

    const qint64 deadline = m_waiter.now() + qint64(m_state.RequestTimeoutSeconds) * 1000;
    m_waiter.waitUntil(
        deadline, [this] { return m_failure.reported || TransferComplete || m_state.StopRequested != 0; },
        WaitKind::Reply);

    if (m_state.StopRequested) {
        m_http.stop();
        return stopped(); // nothing stored: LastModified stays, so the next run fetches it again
    }
    if (m_failure.reported) {
        const FetchOutcome outcome = replyFailure(m_failure.status, m_failure.reason, m_failure.kind, m_state.settings);
        if (outcome.kind == FetchOutcome::NotModified) {
            const QString line = repeatLine(E);
            if (pause(3))
                return stopped();
            showLine(Current, line);
            return outcome;
        }
        if (outcome.status == 401) {
            m_display.accessDenied();
            m_state.EntryIndex = m_state.EntryCount; // the round ends after this fetch
        }
        return failed(Current, outcome);
    }
    if (!TransferComplete) {
        // The deadline passed: no chunk of this transfer may reach the next entry,
        // and an incomplete body is never stored.
        m_http.stop();
        return failed(Current, FetchOutcome{FetchOutcome::TimedOut});
    }
    return judgeBody(Current);
}

FetchOutcome ImageFetch::judgeBody(qint16 Current)
{
    SelectionEntry &E = m_state.Selections[Current];
    const Judgement judgement = judgeReply(m_state, E, ReceiveBuffer, LastModifiedHeader);
    if (judgement.newImage)
        m_display.newImageAlert();
    if (judgement.outcome.kind != FetchOutcome::Stored)
        return failed(Current, judgement.outcome);
    ImageData = judgement.imageData;

    m_display.alertStart();
    if (pause(3))
        return stopped();
    const FetchOutcome outcome = storeJudgedPicture(E, judgement, LastModifiedHeader);
    if (outcome.failed())
        return failed(Current, outcome);
    showLine(Current, lineAfterStore(E, judgement, outcome));
    return outcome;
}

void ImageFetch::headerArrived(const QString &name, const QString &value)
{
    takeReplyHeader(name, value, LastModifiedHeader, ContentLength);
}

void ImageFetch::transferArrived(qint32 count, const QByteArray &chunk)
{
    if (ReceiveBuffer.isEmpty() && ContentLength > 0 && ContentLength <= double(m_http.MaxBodyBytes))
        ReceiveBuffer.reserve(qsizetype(ContentLength));
    ReceiveBuffer.append(chunk);
    // Missing, zero or wrong lengths never push the bar outside 0 to 100.
    double percent = ContentLength > 0 ? double(count) / ContentLength * 100.0 : 0.0;
    if (!std::isfinite(percent))
        percent = 0;
    m_display.setProgress(int(qBound(0.0, percent, 100.0)));
}

void ImageFetch::transferEnded()
{
    TransferComplete = true;
    m_waiter.wake();
}

void ImageFetch::failureReported(int status, const QString &reason, FetchOutcome::Kind kind)
{
    m_failure = Failure{true, status, reason, kind};
    m_waiter.wake();
}

} // namespace stormtap
