#pragma once

#include "Clock.h"
#include "EntryRequest.h"
#include "ReplyJudge.h"
#include "RetrievalNews.h"
#include "http/HttpRequest.h"
#include "state/FetchOutcome.h"
#include "state/State.h"

#include <QObject>

namespace stormtap {

class HTTP1;
class PictureSync;

// GetNIDS: the fetch of one fetch-list entry, from its "Getting" line to the
// line that says how it ended: request, reply, judging, and for a new picture
// the alert and the store. It is driven by the HTTP component's end and by its
// alarms, so it never blocks. Paced, it takes the designed pauses (one second
// before the request, three after a repeat or a new picture); unpaced, as in a
// side-by-side round, it takes none.
class FetchJob : public QObject {
    Q_OBJECT
public:
    FetchJob(State &state, Clock &clock, HTTP1 &http, bool paced, QObject *parent = nullptr);

    // Begins the fetch of Selections[current] from `server` (none: no usable server).
    void begin(qint16 current, const std::optional<RunServer> &server);
    // STOP: whatever the fetch is doing ends at once, nothing is stored, and
    // ended() is told with Stopped.
    void stop();

    // The round's deadline passed: the fetch ends as RoundTimedOut, nothing stored.
    void roundDeadlinePassed();
    // Stored pictures join this batch instead of being synced one by one.
    void setPictureSync(PictureSync *later) { m_later = later; }

    bool busy() const { return m_step != Step::Idle; }
    qint16 current() const { return m_current; }
    void setClock(Clock &clock);

signals:
    // What the fetch has to tell while it runs: EntryStarted, Progress,
    // NewImage, AlertStarted, AccessDenied.
    void told(const stormtap::RetrievalEvent &event);
    // Once per begin(), once the job is idle again: how the fetch ended.
    void ended(const stormtap::news::EntryEnded &ended);

private:
    enum class Step { Idle, PauseBefore, Requesting, PauseAfterRepeat, PauseAfterAlert };

    void request();
    void requestEnded(const HttpEnd &end);
    void replyDeadlinePassed();
    QString samePrefixEntry() const;
    void alarmRang();
    void judge(const HttpEnd &end);
    void store();
    void repeated(const FetchOutcome &outcome);
    void pause(Step step, int seconds);
    void failed(FetchOutcome outcome);
    void finish(news::EntryEnded end);
    news::EntryEnded endOf(FetchOutcome outcome) const;
    void showProgress(qint64 received, qint64 announced);

    State &m_state;
    HTTP1 &m_http;
    Alarm m_alarm;
    bool m_paced;
    PictureSync *m_later = nullptr;

    Step m_step = Step::Idle;
    qint16 m_current = 0;
    std::optional<RunServer> m_server;
    news::EntryEnded m_pending; // the end a pause after a repeat leads to
    Judgement m_judgement;
    QString m_lastModified;
};

} // namespace stormtap
