#include "EntryRequest.h"

#include "config/ServerAddress.h"

namespace stormtap {

std::optional<HttpRequest> entryRequest(const Settings &settings, const SelectionEntry &entry)
{
    const QString url = imageRequestUrl(settings, entry.ImagePath);
    if (url.isEmpty())
        return std::nullopt;
    HttpRequest request;
    request.url = url;
    request.ifModifiedSince = entry.LastModified;
    request.userName = settings.UserName;
    request.password = settings.Password;
    return request;
}

} // namespace stormtap
