#include "EntryRequest.h"

#include "Http1.h"

namespace stormtap {

void setUpEntryRequest(HTTP1 &http, const Settings &settings, const SelectionEntry &entry)
{
    http.URL = QStringLiteral("http://") + settings.Server + QLatin1Char(':') + QString::number(settings.Port) +
               QStringLiteral("/graphics/nexrad/") + entry.ImagePath;
    http.IfModifiedSince = entry.LastModified;
    http.UserName = settings.UserName;
    http.Password = settings.Password;
}

} // namespace stormtap
