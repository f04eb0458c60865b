#pragma once

#include <QDateTime>
#include <QString>

namespace stormtap {

// The hour and minute that name a picture in time-stamp naming: the two
// characters before the first ":" of a Last-Modified value and the two after
// it, e.g. "0812" for "Tue, 15 Nov 1994 08:12:31 GMT". All four must be digits:
// whatever a server sends is data, never part of a file name. Empty when the
// value holds no such time.
QString timeFromLastModified(const QString &lastModified);

// The date and time of a Last-Modified value in the form HTTP servers send
// ("Sun, 13 Dec 2026 01:08:12 GMT"), in UTC; invalid for any other text.
QDateTime dateTimeFromLastModified(const QString &lastModified);

} // namespace stormtap
