#pragma once

#include <QtGlobal>

namespace stormtap {

// The memory a run may hold for replies in flight, across all its connections:
// each reply takes from it as its body grows and gives back when the body is
// handed on or dropped. One picture may still be up to 64 MiB; many large
// replies at once share this one budget, and the one that would go over it
// ends as too large.
class ReplyBudget {
public:
    static constexpr qint64 DefaultBytes = qint64(128) << 20;

    explicit ReplyBudget(qint64 bytes = DefaultBytes) : m_bytes(bytes) {}

    // False, and nothing taken, when `bytes` more would go over the budget.
    bool take(qint64 bytes)
    {
        if (bytes > m_bytes - m_held)
            return false;
        m_held += bytes;
        m_peak = qMax(m_peak, m_held);
        return true;
    }
    void give(qint64 bytes) { m_held = qMax<qint64>(0, m_held - bytes); }

    qint64 bytes() const { return m_bytes; }
    qint64 held() const { return m_held; }
    qint64 peak() const { return m_peak; }

private:
    qint64 m_bytes;
    qint64 m_held = 0;
    qint64 m_peak = 0;
};

} // namespace stormtap
