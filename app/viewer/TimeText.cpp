#include "TimeText.h"

namespace stormtap::viewer {

QString timeText(const QDateTime &time, TimeZoneChoice zone)
{
    if (!time.isValid())
        return QString();
    // One fixed, 24-hour form: a radar time is compared across zones and days.
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    if (zone == TimeZoneChoice::Utc)
        return time.toUTC().toString(format) + QStringLiteral(" UTC");
    return time.toLocalTime().toString(format) + QStringLiteral(" local");
}

} // namespace stormtap::viewer
