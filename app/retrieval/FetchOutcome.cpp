/*
 * Turns a FetchOutcome into the short words that follow " -- Failed " on an entry's line.
 * failureText picks the words by the outcome's kind. A Network outcome goes on to networkText,
 * which picks by its cause and adds host:port for refused and unknown hosts.
 */
#include "FetchOutcome.h"

namespace stormtap {

namespace {

// Joins host and port with a colon: host h and port 80 give "h:80".
QString where(const FetchOutcome &outcome)
{
    return QStringLiteral("%1:%2").arg(outcome.host).arg(outcome.port);
}

QString networkText(const FetchOutcome &outcome)
{
    switch (outcome.cause) {
    // A server that cannot be found or reached is named, so that a mistyped
    // host or port shows on the line.
    case NetworkCause::Refused: return QStringLiteral("refused ") + where(outcome);
    case NetworkCause::UnknownHost: return QStringLiteral("unknown host ") + where(outcome);
    // Unreachable and Other show `detail` as it is, so their text is only as good as what the
    // request filled in.
    case NetworkCause::Unreachable: return outcome.detail;
    case NetworkCause::TimedOut: return QStringLiteral("timed out");
    case NetworkCause::Closed: return QStringLiteral("closed");
    case NetworkCause::BadReply: return QStringLiteral("bad reply");
    case NetworkCause::CutShort: return QStringLiteral("cut short");
    case NetworkCause::CertificateNotTrusted: return QStringLiteral("certificate: not trusted");
    case NetworkCause::CertificateWrongHost: return QStringLiteral("certificate: wrong host name");
    case NetworkCause::CertificateExpired: return QStringLiteral("certificate: expired");
    case NetworkCause::CertificateNotYetValid: return QStringLiteral("certificate: not yet valid");
    case NetworkCause::CertificateOther: return QStringLiteral("certificate: ") + outcome.detail;
    case NetworkCause::TrustedCertificatesUnreadable:
        return QStringLiteral("certificate: the trusted certificates cannot be read");
    case NetworkCause::CannotStart: return QStringLiteral("cannot start the request");
    case NetworkCause::Other: return outcome.detail;
    }
    // A cause value outside the listed ones also falls back to `detail`.
    return outcome.detail;
}

} // namespace

QString failureText(const FetchOutcome &outcome)
{
    switch (outcome.kind) {
    // Only the number is shown, never the reason phrase: a 404 reads "404".
    case FetchOutcome::HttpStatus: return QString::number(outcome.status);
    // A reply of 812 bytes reads "too short (812 bytes)".
    case FetchOutcome::TooShort: return QStringLiteral("too short (%1 bytes)").arg(outcome.size);
    case FetchOutcome::NotAnImage:
        // An empty `detail` means no other picture format was recognised. Otherwise it names one,
        // so "GIF89a" gives "not a GIF87 picture (a GIF89a picture: ...".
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
    case FetchOutcome::Network: return networkText(outcome);
    // These kinds carry their whole text in `detail`, such as "unsafe image path" or "cannot write
    // ...".
    case FetchOutcome::UnsafePath:
    case FetchOutcome::WriteFailed: return outcome.detail;
    // These kinds are not failures by FetchOutcome::failed(), so they get an empty string.
    case FetchOutcome::Stored:
    case FetchOutcome::NotModified:
    case FetchOutcome::Stopped: break;
    }
    return QString();
}

} // namespace stormtap
