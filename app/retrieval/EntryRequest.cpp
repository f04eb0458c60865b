#include "EntryRequest.h"

namespace stormtap {

std::optional<RunServer> runServer(const Settings &settings)
{
    const ServerField field = parseServerField(settings.Server);
    if (!field.address)
        return std::nullopt;
    return RunServer{*field.address, effectivePort(*field.address, settings.Port)};
}

HttpRequest entryRequest(const RunServer &server, const Settings &settings, const SelectionEntry &entry)
{
    HttpRequest request;
    request.url = imageUrl(server.address, server.port, entry.ImagePath);
    request.ifModifiedSince = entry.LastModified;
    request.userName = settings.UserName;
    request.password = settings.Password;
    return request;
}

} // namespace stormtap
