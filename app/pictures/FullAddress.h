#pragma once

#include <QString>

#include <optional>

namespace stormtap {

// A fetch-list entry whose image path is a whole http:// or https:// address
// is fetched from exactly that address, not from the WWW Server's
// /graphics/nexrad/ folder.
struct FullAddress {
    QString url; // as the request sends it
    bool secure = false;
    QString host; // lower case; an IPv6 address in brackets
    int port = 0; // the scheme's own when the address names none
};

bool isFullAddress(const QString &imagePath);
// None for an image path of the designed kind, or an address that is no
// http(s) URL with a host.
std::optional<FullAddress> parseFullAddress(const QString &imagePath);

} // namespace stormtap
