#include "FetchJob.h"

#include "http/Http1.h"
#include "pictures/FullAddress.h"
#include "pictures/PictureNames.h"
#include "store/ImageFiles.h"

#include <cmath>

namespace stormtap {

FetchJob::FetchJob(State &state, Clock &clock, HTTP1 &http, bool paced, QObject *parent)
    : QObject(parent), m_state(state), m_http(http), m_alarm(clock), m_paced(paced)
{
    // Side by side, no entry owns the progress bar.
    if (paced)
        connect(&http, &HTTP1::progress, this, &FetchJob::showProgress);
    connect(&http, &HTTP1::ended, this, &FetchJob::requestEnded);
    connect(&m_alarm, &Alarm::rang, this, &FetchJob::alarmRang);
}

void FetchJob::setClock(Clock &clock) { m_alarm.setClock(clock); }

void FetchJob::begin(qint16 current, const std::optional<RunServer> &server)
{
    m_current = current;
    m_server = server;
    m_judgement = Judgement();
    emit told(news::EntryStarted{current, m_state.Selections[current].DisplayText, m_paced});
    if (!m_paced)
        return request();
    pause(Step::PauseBefore, 1);
}

void FetchJob::stop()
{
    if (m_step == Step::Idle)
        return;
    m_alarm.cancel();
    m_http.stop();
    // Nothing stored: LastModified stays, so the next run asks for the picture again.
    finish(endOf(FetchOutcome{FetchOutcome::Stopped}));
}

void FetchJob::roundDeadlinePassed()
{
    if (m_step == Step::Idle)
        return;
    m_alarm.cancel();
    m_http.stop();
    m_judgement = Judgement();
    failed(FetchOutcome{FetchOutcome::RoundTimedOut});
}

void FetchJob::pause(Step step, int seconds)
{
    m_step = step;
    m_alarm.setIn(qint64(seconds) * 1000, WaitKind::Pause);
}

void FetchJob::alarmRang()
{
    switch (m_step) {
    case Step::PauseBefore: request(); break;
    case Step::Requesting: replyDeadlinePassed(); break;
    case Step::PauseAfterRepeat: finish(m_pending); break;
    case Step::PauseAfterAlert: store(); break;
    case Step::Idle: break;
    }
}

void FetchJob::request()
{
    const SelectionEntry &entry = m_state.Selections[m_current];
    const QString unsafe = unsafePathReason(entry.ImagePath);
    if (!unsafe.isEmpty())
        return failed(FetchOutcome{FetchOutcome::UnsafePath, 0, 0, unsafe});
    if (!m_server)
        return failed(FetchOutcome{FetchOutcome::NoServer});
    if (isFullAddress(entry.ImagePath) && !parseFullAddress(entry.ImagePath))
        return failed(FetchOutcome{FetchOutcome::BadAddress, 0, 0, entry.ImagePath.left(200)});
    if (const QString other = samePrefixEntry(); !other.isEmpty())
        return failed(FetchOutcome{FetchOutcome::SamePrefix, 0, 0, other});
    m_step = Step::Requesting;
    m_http.start(entryRequest(*m_server, m_state.settings, entry));
    m_alarm.setIn(qint64(m_state.RequestTimeoutSeconds) * 1000, WaitKind::Reply);
}

// The image path of another entry whose pictures would share this one's names, or an empty text.
QString FetchJob::samePrefixEntry() const
{
    QStringList paths;
    for (qint16 i = 1; i <= m_state.EntryCount; ++i)
        paths << m_state.Selections[i].ImagePath;
    return samePrefixPath(paths, m_current - 1).left(200);
}

void FetchJob::replyDeadlinePassed()
{
    // No chunk of this transfer may reach the next entry, and an incomplete
    // body is never stored.
    m_http.stop();
    failed(FetchOutcome{FetchOutcome::TimedOut});
}

void FetchJob::requestEnded(const HttpEnd &end)
{
    if (m_step != Step::Requesting)
        return;
    m_alarm.cancel();
    if (!end.failure)
        return judge(end);
    const FetchOutcome &outcome = *end.failure;
    if (outcome.kind == FetchOutcome::NotModified)
        return repeated(outcome);
    if (outcome.accessDenied())
        emit told(news::AccessDenied{});
    failed(outcome);
}

void FetchJob::judge(const HttpEnd &end)
{
    m_lastModified = end.lastModified;
    SelectionEntry &entry = m_state.Selections[m_current];
    m_judgement = judgeReply(m_state, entry, end.body, end.lastModified);
    if (m_judgement.outcome.kind == FetchOutcome::NotModified) {
        noteRepeat(entry, end.lastModified, m_judgement.outcome.detail);
        return repeated(m_judgement.outcome);
    }
    if (m_judgement.newImage)
        emit told(news::NewImage{});
    if (m_judgement.outcome.kind != FetchOutcome::Stored)
        return failed(m_judgement.outcome);
    emit told(news::AlertStarted{});
    if (m_paced)
        pause(Step::PauseAfterAlert, 3);
    else
        store();
}

void FetchJob::store()
{
    SelectionEntry &entry = m_state.Selections[m_current];
    const FetchOutcome outcome = storeJudgedPicture(entry, m_judgement, m_lastModified, m_later);
    if (outcome.kind != FetchOutcome::Stored)
        return outcome.failed() ? failed(outcome) : finish(endOf(outcome));
    news::EntryEnded end = endOf(outcome);
    end.lastModified = m_lastModified;
    end.number = m_judgement.picture.sequenceNumber;
    end.storedName = entry.NewestPicture;
    finish(end);
}

// A picture that has not changed: its line after the designed pause, saying
// what the entry holds as the reply came.
void FetchJob::repeated(const FetchOutcome &outcome)
{
    if (!m_paced)
        return finish(endOf(outcome));
    m_pending = endOf(outcome);
    pause(Step::PauseAfterRepeat, 3);
}

// Every fetch that stores nothing says why on its line.
void FetchJob::failed(FetchOutcome outcome) { finish(endOf(outcome)); }

// What the entry's line is made of when the fetch ends so; a repeat shows the
// last picture the entry holds.
news::EntryEnded FetchJob::endOf(FetchOutcome outcome) const
{
    const SelectionEntry &entry = m_state.Selections[m_current];
    news::EntryEnded end;
    end.entry = m_current;
    end.prefix = filePrefix(entry.ImagePath);
    end.naming = namingOf(m_state.settings.NamingMode);
    if (outcome.kind == FetchOutcome::NotModified) {
        end.lastModified = entry.LastModified;
        end.number = qint16(entry.SequenceNumber - 1);
    }
    end.outcome = std::move(outcome);
    return end;
}

void FetchJob::finish(news::EntryEnded end)
{
    m_step = Step::Idle;
    m_judgement = Judgement();
    // However the fetch ended, the bar does not look like a transfer still running.
    if (m_paced)
        emit told(news::Progress{0});
    emit ended(end);
}

void FetchJob::showProgress(qint64 received, qint64 announced)
{
    if (m_step != Step::Requesting)
        return;
    // Missing, zero or wrong lengths never push the bar outside 0 to 100.
    double percent = announced > 0 ? double(received) / double(announced) * 100.0 : 0.0;
    if (!std::isfinite(percent))
        percent = 0;
    emit told(news::Progress{int(qBound(0.0, percent, 100.0))});
}

} // namespace stormtap
