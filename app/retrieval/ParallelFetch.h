#pragma once

#include "CurlSession.h"
#include "FetchOutcome.h"
#include "HttpRequest.h"
#include "state/State.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace stormtap {

class HTTP1;
class RetrievalDisplay;
class Waiter;

// A round's fetches side by side, for long fetch lists: up to `connections`
// requests at once over as many kept-alive connections, with no pauses. Each
// entry gets the same request, the same judging, file and status line as
// GetNIDS gives it; its line is shown as it ends.
class ParallelFetch : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultConnections = 6;

    ParallelFetch(State &state, Waiter &waiter, RetrievalDisplay &display, int connections);
    ~ParallelFetch() override;

    int connections() const { return int(m_slots.size()); }

    // Fetches the entries from EntryIndex to EntryCount; returns once every one
    // has ended, or at once on STOP. `ended` is told of each as it ends.
    void fetchRound(const std::function<void(qint16 current, const FetchOutcome &outcome)> &ended);
    // STOP: every request in progress ends at once; nothing of it is stored.
    void stop();
    // Off: the round's connections are closed.
    void setRoundSwitch(bool on);

private:
    struct Slot {
        HTTP1 *http = nullptr;
        qint16 current = 0; // 0: free
        qint64 deadline = 0;
        std::optional<HttpEnd> end; // once the request has ended
    };

    void connectSlot(Slot &slot);
    std::optional<FetchOutcome> launch(Slot &slot, qint16 current);
    FetchOutcome judge(Slot &slot);
    FetchOutcome showFailed(qint16 current, const FetchOutcome &outcome);
    void changed();

    State &m_state;
    Waiter &m_waiter;
    RetrievalDisplay &m_display;
    CurlSession m_session;
    std::vector<std::unique_ptr<Slot>> m_slots;
    bool m_changed = false;
};

} // namespace stormtap
