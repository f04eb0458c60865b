#include "EntryRequest.h"

#include "Http1.h"
#include "config/ServerAddress.h"

namespace stormtap {

bool setUpEntryRequest(HTTP1 &http, const Settings &settings, const SelectionEntry &entry)
{
    const QString url = imageRequestUrl(settings, entry.ImagePath);
    if (url.isEmpty())
        return false;
    http.URL = url;
    http.IfModifiedSince = entry.LastModified;
    http.UserName = settings.UserName;
    http.Password = settings.Password;
    return true;
}

} // namespace stormtap
