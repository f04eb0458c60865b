/*
 * Words the failure part of an entry's status line from a FetchOutcome. failureText switches on
 * the outcome's kind, and a Network kind goes on to networkText, which switches on the cause. Host
 * and port are named where the user can act on them, and the outcome's detail fills in what a case
 * cannot say by itself. Stored, NotModified and Stopped are not failures and give an empty string.
 */
#include "FetchOutcome.h"

namespace stormtap {

namespace {

// Host h and port 8080 give "h:8080".
QString where(const FetchOutcome &outcome) { return QStringLiteral("%1:%2").arg(outcome.host).arg(outcome.port); }

// Every certificate failure from a server starts this way, so a line reads, for example,
// "certificate of h:443: expired".
QString certificateOf(const FetchOutcome &outcome) { return QStringLiteral("certificate of %1: ").arg(where(outcome)); }

QString networkText(const FetchOutcome &outcome)
{
    switch (outcome.cause) {
    // A server that cannot be found or reached is named, so that a mistyped
    // host or port shows on the line.
    case NetworkCause::Refused: return QStringLiteral("refused ") + where(outcome);
    case NetworkCause::UnknownHost: return QStringLiteral("unknown host ") + where(outcome);
    // Unreachable and Other carry no words of their own; the detail is the whole text.
    case NetworkCause::Unreachable: return outcome.detail;
    case NetworkCause::TimedOut: return QStringLiteral("timed out");
    case NetworkCause::Closed: return QStringLiteral("closed");
    case NetworkCause::BadReply: return QStringLiteral("bad reply");
    case NetworkCause::CutShort: return QStringLiteral("cut short");
    case NetworkCause::HeaderTooLong: return QStringLiteral("header too long");
    case NetworkCause::NotHttps: return QStringLiteral("the server does not speak HTTPS");
    case NetworkCause::SpeaksHttps: return QStringLiteral("the server speaks HTTPS: use https://");
    case NetworkCause::OldTls: return QStringLiteral("the server offers only TLS 1.0/1.1");
    // A certificate failure names the server it came from and how to go on.
    case NetworkCause::CertificateNotTrusted:
        return certificateOf(outcome) +
               QStringLiteral("not trusted; trust comes from the system store, SSL_CERT_FILE or SSL_CERT_DIR");
    case NetworkCause::CertificateWrongHost:
        // The "; it is for ..." part is added only when detail is set.
        return certificateOf(outcome) + QStringLiteral("wrong host name") +
               (outcome.detail.isEmpty() ? QString() : QStringLiteral("; it is for ") + outcome.detail);
    case NetworkCause::CertificateExpired: return certificateOf(outcome) + QStringLiteral("expired");
    case NetworkCause::CertificateNotYetValid: return certificateOf(outcome) + QStringLiteral("not yet valid");
    case NetworkCause::CertificateOther: return certificateOf(outcome) + outcome.detail;
    // These two name no server, because the problem is with the trusted certificates on this
    // machine; NotAFile shows detail after "certificate: ".
    case NetworkCause::TrustedCertificatesUnreadable:
        return QStringLiteral("certificate: the trusted certificates cannot be read");
    case NetworkCause::TrustedCertificatesNotAFile: return QStringLiteral("certificate: ") + outcome.detail;
    case NetworkCause::CannotStart: return QStringLiteral("cannot start the request");
    case NetworkCause::Other: return outcome.detail;
    }
    // Reached only for a cause that matches none of the cases above.
    return outcome.detail;
}

} // namespace

QString failureText(const FetchOutcome &outcome)
{
    switch (outcome.kind) {
    // An HTTP status is shown as its bare number, for example "404".
    case FetchOutcome::HttpStatus: return QString::number(outcome.status);
    case FetchOutcome::PasswordNeeded:
        // The detail names what asked for the password.
        return QStringLiteral("password needed: %1 asks for one; the WWW Server's user name and password go only "
                              "to the WWW Server")
            .arg(outcome.detail);
    case FetchOutcome::TooShort: return QStringLiteral("too short (%1 bytes)").arg(outcome.size);
    case FetchOutcome::NotAnImage:
        // With detail naming the format that was found, the text also points to the setting that
        // would store it.
        if (outcome.detail.isEmpty())
            return QStringLiteral("not a GIF87 picture");
        return QStringLiteral("not a GIF87 picture (a %1 picture: the setting \"Accept GIF89a and PNG\" stores it)")
            .arg(outcome.detail);
    case FetchOutcome::NotAPicture: return QStringLiteral("not a picture: ") + outcome.detail;
    case FetchOutcome::Incomplete: return QStringLiteral("incomplete picture");
    case FetchOutcome::TooLarge: return QStringLiteral("too large");
    case FetchOutcome::Compressed: return QStringLiteral("compressed reply");
    case FetchOutcome::NoServer: return QStringLiteral("no usable WWW server is set");
    case FetchOutcome::BadAddress: return QStringLiteral("not a usable http:// or https:// address: ") + outcome.detail;
    case FetchOutcome::SamePrefix:
        return QStringLiteral("the same file prefix as ") + outcome.detail + QStringLiteral(": change one of them");
    case FetchOutcome::NoImageDirectory: return QStringLiteral("no image directory is set");
    case FetchOutcome::NoTimeInLastModified: return QStringLiteral("no time in Last-Modified");
    case FetchOutcome::TimedOut: return QStringLiteral("timed out");
    case FetchOutcome::RoundTimedOut: return QStringLiteral("round deadline passed");
    case FetchOutcome::Network: return networkText(outcome);
    case FetchOutcome::UnsafePath:
    // Both show their detail unchanged as the whole text.
    case FetchOutcome::WriteFailed: return outcome.detail;
    case FetchOutcome::Stored:
    case FetchOutcome::NotModified:
    // These kinds break out of the switch and give an empty string.
    case FetchOutcome::Stopped: break;
    }
    return QString();
}

} // namespace stormtap
