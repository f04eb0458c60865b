#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtGlobal>

namespace stormtap {

// What an alarm is for: a pause only ends by the clock (or STOP), a reply
// deadline ends earlier when the server's answer arrives.
enum class WaitKind { Pause, Reply };

class Alarm;

// The retrieval's one source of time. Deadlines are taken on the monotonic
// clock, so a change of the wall clock or of daylight-saving time neither
// stretches nor cuts a wait; the wall clock is only shown. Tests replace it with
// a clock whose time jumps to an alarm's deadline instead of waiting for it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 monotonicMs() const = 0;
    virtual QDateTime localNow() const = 0;
    // Makes `alarm` ring once its deadline has passed (by calling its check()).
    virtual void watch(Alarm &alarm);
    // The alarm was cancelled or has rung.
    virtual void unwatch(Alarm &) {}
};

class SystemClock : public Clock {
public:
    SystemClock();
    qint64 monotonicMs() const override;
    QDateTime localNow() const override;

private:
    QElapsedTimer m_started;
};

// A one-shot deadline on a clock, served by the event loop: rang() is emitted
// once the monotonic time is later than the deadline, never earlier (a timer
// that fires early is simply started again for the rest).
class Alarm : public QObject {
    Q_OBJECT
public:
    explicit Alarm(Clock &clock, QObject *parent = nullptr);
    ~Alarm() override;

    void setClock(Clock &clock);
    // Rings `ms` milliseconds from now; an alarm that was set is set anew.
    void setIn(qint64 ms, WaitKind kind) { setAt(m_clock->monotonicMs() + ms, kind); }
    void setAt(qint64 deadline, WaitKind kind);
    void cancel();

    bool isSet() const { return m_set; }
    qint64 deadline() const { return m_deadline; }
    WaitKind kind() const { return m_kind; }

    // For clocks: rings when the deadline has passed, else waits again.
    void check();
    // For clocks: the timer that waits on the event loop.
    QTimer &timer() { return m_timer; }

signals:
    void rang();

private:
    Clock *m_clock;
    QTimer m_timer;
    qint64 m_deadline = 0;
    WaitKind m_kind = WaitKind::Pause;
    bool m_set = false;
};

} // namespace stormtap
