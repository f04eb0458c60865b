#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>

namespace stormtap {

// Why a request found no server, or no trustworthy one, or no proper reply.
enum class NetworkCause {
    Refused,                       // nothing listens at the host and port
    Unreachable,                   // the system could not reach the host: `detail` holds the system's words
    UnknownHost,                   // the host name has no address
    TimedOut,                      // the connection or the reply stalled
    Closed,                        // the server closed the connection before the reply was whole
    BadReply,                      // not an HTTP reply, or one that contradicts itself
    CutShort,                      // the body ended before its announced length
    HeaderTooLong,                 // a header line, or all of them, longer than any real reply's
    NotHttps,                      // https:// to a server that answers in plain HTTP, or not at all
    SpeaksHttps,                   // http:// to a server that speaks TLS on that port
    OldTls,                        // the server offers only TLS 1.0 or 1.1
    CertificateNotTrusted,         // signed by nobody the system trusts
    CertificateWrongHost,          // made for another host: `detail` holds the names it is for
    CertificateExpired,            //
    CertificateNotYetValid,        //
    CertificateOther,              // another verification failure: `detail` holds the TLS library's words
    TrustedCertificatesUnreadable, // SSL_CERT_FILE or SSL_CERT_DIR cannot be read
    TrustedCertificatesNotAFile,   // SSL_CERT_FILE or a file of SSL_CERT_DIR is a FIFO, a device...: `detail` names it
    CannotStart,                   // the HTTP library refused the request
    Other,                         // anything else: `detail` holds the HTTP library's words
};

// How one fetch ended; the status line, the summaries, the tests and the
// benchmark read it. Every kind but Stored, NotModified and Stopped stored
// nothing and says why on a " -- Failed " line.
struct FetchOutcome {
    enum Kind {
        Stored,               // a new image was written
        NotModified,          // 304: the image has not changed; or the archive holds it already (`detail`)
        TooShort,             // a complete reply of 1000 bytes or fewer
        NotAnImage,           // no "GIF87" in the reply; `detail` names a GIF89a or PNG found instead
        NotAPicture,          // the reply's Content-Type says it is none: `detail` is that type
        Incomplete,           // a picture whose blocks do not run whole to its end: cut short
        HttpStatus,           // the server answered with an error status
        PasswordNeeded,       // a 401 from another server than the WWW Server: `detail` is its origin
        Network,              // no proper reply: `cause` says why, `host` and `port` where
        TooLarge,             // a reply larger than a picture can be
        Compressed,           // a compressed reply: not the picture's own bytes
        UnsafePath,           // an image path or file name that could leave the image directory
        NoServer,             // no usable WWW server is set
        BadAddress,           // a full-address entry that is no usable http(s) address: `detail` is the entry
        SamePrefix,           // a full-address entry's file prefix is another entry's too: `detail` is the other
        WriteFailed,          // the picture could not be written: `detail` says why
        NoImageDirectory,     // no image directory is set
        NoTimeInLastModified, // time-stamp naming, and no time in Last-Modified to name the file
        TimedOut,             // no complete reply before the deadline
        RoundTimedOut,        // side by side: the round's own deadline passed before this fetch ended
        Stopped,              // STOP
    };
    FetchOutcome() = default;
    explicit FetchOutcome(Kind kind, int status = 0, qint64 size = 0, QString detail = QString())
        : kind(kind), status(status), size(size), detail(std::move(detail))
    {
    }
    static FetchOutcome network(NetworkCause cause, QString host, int port, QString detail = QString())
    {
        FetchOutcome outcome(Network, 0, 0, std::move(detail));
        outcome.cause = cause;
        outcome.host = std::move(host);
        outcome.port = port;
        return outcome;
    }

    Kind kind = Stopped;
    int status = 0;  // the HTTP status of HttpStatus
    qint64 size = 0; // the reply's size for TooShort
    QString detail;  // the words of the kinds that carry their own (UnsafePath, WriteFailed, some causes)
    NetworkCause cause = NetworkCause::Other; // of Network
    QString host;                             // of Network: the host tried (an IPv6 address in brackets)
    int port = 0;                             // of Network: the port tried

    // Stored nothing, for a reason the entry's line shows.
    bool failed() const { return kind != Stored && kind != NotModified && kind != Stopped; }
    // The WWW Server rejected its user name and password (or their absence).
    bool accessDenied() const { return kind == HttpStatus && status == 401; }
};

// What a failed fetch's line says after " -- Failed ": "404", "too large", ...
QString failureText(const FetchOutcome &outcome);

} // namespace stormtap
