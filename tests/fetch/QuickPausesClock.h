#pragma once

#include "retrieval/Clock.h"

// The real clock, except that the short fixed pauses of a fetch (1, 2 and 3
// seconds) pass at once, after the events already waiting have been served.
// Reply deadlines and the wait for the next round take their real time.
class QuickPausesClock : public stormtap::SystemClock {
public:
    static constexpr qint64 LongestSkipped = 5000;

    qint64 monotonicMs() const override { return SystemClock::monotonicMs() + m_skipped; }
    QDateTime localNow() const override { return SystemClock::localNow().addMSecs(m_skipped); }

    void watch(stormtap::Alarm &alarm) override
    {
        const qint64 remaining = alarm.deadline() - monotonicMs() + 1;
        if (alarm.kind() == stormtap::WaitKind::Pause && remaining > 0 && remaining <= LongestSkipped) {
            m_skipped += remaining;
            alarm.timer().start(0);
            return;
        }
        SystemClock::watch(alarm);
    }

private:
    qint64 m_skipped = 0;
};
