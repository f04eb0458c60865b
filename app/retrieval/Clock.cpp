/*
 * Alarms wait on the event loop. setAt stores a deadline and asks the clock to watch, which starts
 * a precise single-shot timer; each timeout runs check, which waits again until the deadline has
 * passed, then clears the alarm and emits rang.
 */
#include "Clock.h"

namespace stormtap {

void Clock::watch(Alarm &alarm)
{
    // A precise timer: a coarse one may fire up to 5 % early. The alarm checks
    // the clock again when it fires in any case.
    const qint64 remaining = alarm.deadline() - monotonicMs() + 1;
    alarm.timer().start(int(qBound(qint64(0), remaining, qint64(24 * 3600 * 1000))));
}

SystemClock::SystemClock() { m_started.start(); }

qint64 SystemClock::monotonicMs() const { return m_started.elapsed(); }

QDateTime SystemClock::localNow() const { return QDateTime::currentDateTime(); }

Alarm::Alarm(Clock &clock, QObject *parent) : QObject(parent), m_clock(&clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Alarm::check);
}

Alarm::~Alarm() { cancel(); }

void Alarm::setClock(Clock &clock)
{
    // Cancelling first makes the old clock, not the new one, unwatch.
    cancel();
    m_clock = &clock;
}

void Alarm::setAt(qint64 deadline, WaitKind kind)
{
    cancel();
    m_deadline = deadline;
    m_kind = kind;
    m_set = true;
    m_clock->watch(*this);
}

void Alarm::cancel()
{
    if (!m_set)
        return;
    m_set = false;
    m_timer.stop();
    m_clock->unwatch(*this);
}

void Alarm::check()
{
    if (!m_set)
        return;
    if (m_clock->monotonicMs() <= m_deadline) {
        m_clock->watch(*this);
        return;
    }
    m_set = false;
    m_timer.stop();
    m_clock->unwatch(*this);
    emit rang();
}

} // namespace stormtap
