/*
 * Turns a loop choice into the text kept in the settings and back, and picks from an entry's files
 * the indices a loop plays and the ones it skips as broken. selectLoop walks back from the newest
 * file, so a span is measured from the newest file's time, and then reverses both lists to oldest
 * first.
 */
#include "LoopChoice.h"

#include <algorithm>

namespace stormtap::viewer {

QString LoopChoice::key() const
{
    return bySpan() ? QStringLiteral("span:%1").arg(spanMinutes) : QStringLiteral("count:%1").arg(count);
}

LoopChoice LoopChoice::fromKey(const QString &key)
{
    LoopChoice choice;
    const QStringList parts = key.split(QLatin1Char(':'));
    bool ok = false;
    // Anything malformed, negative or of an unknown kind gives the default choice (newest 30), and
    // so does "count:0", because a count must be positive; "count:500" becomes 240.
    const int value = parts.value(1).toInt(&ok);
    if (parts.size() != 2 || !ok || value < 0)
        return choice;
    if (parts[0] == QLatin1String("count") && value > 0)
        choice.count = qMin(value, MostFrames);
    else if (parts[0] == QLatin1String("span"))
        choice.spanMinutes = value;
    return choice;
}

LoopSelection selectLoop(const std::vector<ImageFile> &files, const LoopChoice &choice,
                         const std::function<bool(const ImageFile &)> &isBroken)
{
    LoopSelection selection;
    // Broken files do not count towards `wanted`, so older whole files take their place.
    const int wanted = choice.bySpan() ? LoopChoice::MostFrames : qMin(choice.count, LoopChoice::MostFrames);
    // Example: with a span of 60 minutes and the newest file at 12:00, `since` is 11:00, and a
    // file at 10:59 ends the walk. A span of 0 leaves `since` invalid, so only the cap stops the
    // walk.
    const QDateTime since = choice.bySpan() && choice.spanMinutes > 0 && !files.empty()
                                ? files.back().time().addSecs(-60 * qint64(choice.spanMinutes))
                                : QDateTime();
    int index = int(files.size()) - 1;
    for (; index >= 0 && int(selection.frames.size()) < wanted; --index) {
        const ImageFile &file = files[size_t(index)];
        if (since.isValid() && file.time() < since)
            break;
        if (isBroken(file))
            selection.broken.push_back(index);
        else
            selection.frames.push_back(index);
    }
    // The number of files older than the last one looked at. With 100 files, a count of 30 and
    // none broken, the walk stops at index 69, so 70 are left out.
    selection.leftOut = index + 1;
    std::reverse(selection.frames.begin(), selection.frames.end());
    std::reverse(selection.broken.begin(), selection.broken.end());
    return selection;
}

} // namespace stormtap::viewer
