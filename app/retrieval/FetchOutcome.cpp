#include "FetchOutcome.h"

namespace stormtap {

QString failureText(const FetchOutcome &outcome)
{
    switch (outcome.kind) {
    case FetchOutcome::HttpStatus: return QString::number(outcome.status);
    case FetchOutcome::TooShort: return QStringLiteral("too short (%1 bytes)").arg(outcome.size);
    case FetchOutcome::NotAnImage:
        if (outcome.detail.isEmpty())
            return QStringLiteral("not a GIF87 picture");
        return QStringLiteral("not a GIF87 picture (a %1 picture: the setting \"Accept GIF89a and PNG\" stores it)")
            .arg(outcome.detail);
    case FetchOutcome::Incomplete: return QStringLiteral("incomplete picture");
    case FetchOutcome::TooLarge: return QStringLiteral("too large");
    case FetchOutcome::Compressed: return QStringLiteral("compressed reply");
    case FetchOutcome::NoServer: return QStringLiteral("no usable WWW server is set");
    case FetchOutcome::NoImageDirectory: return QStringLiteral("no image directory is set");
    case FetchOutcome::NoTimeInLastModified: return QStringLiteral("no time in Last-Modified");
    case FetchOutcome::TimedOut: return QStringLiteral("timed out");
    case FetchOutcome::Network:
    case FetchOutcome::UnsafePath:
    case FetchOutcome::WriteFailed: return outcome.detail;
    case FetchOutcome::Stored:
    case FetchOutcome::NotModified:
    case FetchOutcome::Stopped: break;
    }
    return QString();
}

} // namespace stormtap
