#pragma once

#include "retrieval/Clock.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

// A clock for tests: a pause lets the events already waiting run and then jumps
// to its deadline, so minutes pass in microseconds. A reply deadline waits for
// the reply (real network), unless jumpReplyWaits makes it pass at once.
class FakeClock : public stormtap::Clock {
public:
    static constexpr qint64 Start = 1000000000;

    qint64 ms = Start;
    QDateTime base{QDate(2024, 5, 1), QTime(12, 0)};
    bool jumpReplyWaits = false;
    // Runs once for every alarm the run sets, from the event loop, before the
    // clock jumps to it: a test clicks STOP here.
    std::function<void(stormtap::WaitKind)> onBlock;

    qint64 monotonicMs() const override { return ms; }
    QDateTime localNow() const override { return base.addMSecs(ms - Start); }
    qint64 elapsed() const { return ms - Start; }

    // Moves the time on and rings every alarm that is due.
    void advance(qint64 by)
    {
        ms += by;
        const std::vector<QPointer<stormtap::Alarm>> due(m_watched.begin(), m_watched.end());
        for (const auto &alarm : due) {
            if (alarm)
                alarm->check();
        }
    }

    void watch(stormtap::Alarm &alarm) override
    {
        if (std::find(m_watched.begin(), m_watched.end(), &alarm) == m_watched.end())
            m_watched.push_back(&alarm);
        QPointer<stormtap::Alarm> watched(&alarm);
        const qint64 deadline = alarm.deadline();
        const stormtap::WaitKind kind = alarm.kind();
        const bool jump = kind == stormtap::WaitKind::Pause || jumpReplyWaits;
        QTimer::singleShot(0, &alarm, [this, watched, deadline, kind, jump] {
            if (!watched || !watched->isSet() || watched->deadline() != deadline)
                return;
            if (onBlock)
                onBlock(kind);
            if (!watched || !watched->isSet() || watched->deadline() != deadline)
                return; // the test's click cancelled it
            if (jump || jumpReplyWaits) {
                ms = std::max(ms, deadline + 1);
                watched->check();
                return;
            }
            // A reply that never comes must not hang the test.
            QTimer::singleShot(20000, watched.data(), [this, watched, deadline] {
                if (!watched || !watched->isSet() || watched->deadline() != deadline)
                    return;
                qWarning("FakeClock: a reply deadline saw nothing for 20 s");
                ms = std::max(ms, deadline + 1);
                watched->check();
            });
        });
    }

    void unwatch(stormtap::Alarm &alarm) override
    {
        m_watched.erase(std::remove(m_watched.begin(), m_watched.end(), &alarm), m_watched.end());
    }

private:
    std::vector<stormtap::Alarm *> m_watched;
};
