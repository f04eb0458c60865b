#pragma once

#include <QString>

#include <cerrno>
#include <cstring>

// What the system says for an error number, worded as the program words it:
// in the language of the system's messages, which need not be English. Texts
// that come through Qt's errorString() are Qt's own: compare those with
// qt_error_string(error) instead.
inline QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
