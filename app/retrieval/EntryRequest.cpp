#include "EntryRequest.h"

#include "pictures/FullAddress.h"

namespace stormtap {

HttpRequest entryRequest(const RunServer &server, const Settings &settings, const SelectionEntry &entry)
{
    HttpRequest request;
    request.ifModifiedSince = entry.LastModified;
    const std::optional<FullAddress> full = parseFullAddress(entry.ImagePath);
    request.url = full ? full->url : imageUrl(server.address, server.port, entry.ImagePath);
    // The user name and password are the WWW Server's: another host or port never sees them.
    request.toWwwServer = !full || (full->host == server.address.host.toLower() && full->port == server.port &&
                                    full->secure == server.address.secure);
    if (request.toWwwServer) {
        request.userName = settings.UserName;
        request.password = settings.Password;
    }
    return request;
}

} // namespace stormtap
