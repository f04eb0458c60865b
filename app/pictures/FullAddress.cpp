/*
 * Tells a full http(s) address from a designed image path and parses it into the request's URL,
 * host and port.
 */
#include "FullAddress.h"

#include <QUrl>

namespace stormtap {

bool isFullAddress(const QString &imagePath)
{
    // Asked for every pair of entries in a round: most are site names, which
    // their first letter tells apart.
    if (imagePath.isEmpty() || (imagePath.front() != QLatin1Char('h') && imagePath.front() != QLatin1Char('H')))
        return false;
    return imagePath.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           imagePath.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

std::optional<FullAddress> parseFullAddress(const QString &imagePath)
{
    if (!isFullAddress(imagePath))
        return std::nullopt;
    // StrictMode makes any stray character an invalid URL, and addresses with user info are
    // refused.
    const QUrl url(imagePath, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    FullAddress address;
    address.secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    address.host = url.host().toLower();
    // Only an IPv6 host holds a colon here, since the port is not part of host(); the brackets
    // make it fit for a Host header.
    if (address.host.contains(QLatin1Char(':')))
        address.host = QLatin1Char('[') + address.host + QLatin1Char(']');
    address.port = url.port(address.secure ? 443 : 80);
    // The fragment is dropped because it is never sent to a server.
    address.url = url.toString(QUrl::FullyEncoded | QUrl::RemoveFragment);
    return address;
}

} // namespace stormtap
