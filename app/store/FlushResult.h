#pragma once

#include <QString>

#include <functional>

namespace stormtap {

// How a flush of stored pictures ended.
struct FlushResult {
    bool durable = true;
    QString problem; // why they are not: "cannot sync <folder>: <reason>"
    static FlushResult of(const QString &problem) { return FlushResult{problem.isEmpty(), problem}; }
};

// What follows a batch of pictures on the flushing thread, such as a record of
// the pictures in it: `work` runs there once the batch's sync is over (it must
// touch nothing of the event loop's), `done` back on the flusher's thread with
// what `work` returned.
struct FlushFollowUp {
    std::function<QString()> work;
    std::function<void(const QString &problem)> done;
};

} // namespace stormtap
