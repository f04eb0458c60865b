#pragma once

#include <QDateTime>
#include <QString>

namespace stormtap::viewer {

// Which clock the viewer's times are shown in; every time it shows or draws
// says which.
enum class TimeZoneChoice { Local, Utc };

// "2026-06-01 12:00 UTC" or "2026-06-01 14:00 local".
QString timeText(const QDateTime &time, TimeZoneChoice zone);

} // namespace stormtap::viewer
