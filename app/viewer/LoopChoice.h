#pragma once

#include "EntryFiles.h"

#include <QString>

#include <functional>
#include <vector>

namespace stormtap::viewer {

// How much of an entry's pictures a loop plays: the newest `count` whole
// pictures, or those of the last `spanMinutes` up to the newest picture (0: all
// of them), never more than MostFrames.
struct LoopChoice {
    int count = 30;
    int spanMinutes = -1; // -1: by count
    bool bySpan() const { return spanMinutes >= 0; }

    static constexpr int MostFrames = 240;

    // "count:30", "span:180", "span:0": how the choice is kept in the settings.
    QString key() const;
    static LoopChoice fromKey(const QString &key);
    bool operator==(const LoopChoice &other) const { return count == other.count && spanMinutes == other.spanMinutes; }
};

// Which of an entry's files (oldest first) a loop takes, as indices into them.
// Pictures known to be broken are named and skipped; by count, older whole
// pictures take their place.
struct LoopSelection {
    std::vector<int> frames; // oldest first
    std::vector<int> broken; // the skipped ones within the loop's reach
    int leftOut = 0;         // older files beyond its reach
};
LoopSelection selectLoop(const std::vector<ImageFile> &files, const LoopChoice &choice,
                         const std::function<bool(const ImageFile &)> &isBroken);

} // namespace stormtap::viewer
