#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>

namespace stormtap {

// How one fetch ended; the status line, the summaries, the tests and the
// benchmark read it. Every kind but Stored, NotModified and Stopped stored
// nothing and says why on a " -- Failed " line.
struct FetchOutcome {
    enum Kind {
        Stored,               // a new image was written
        NotModified,          // 304: the image has not changed; or the archive holds it already (`detail`)
        TooShort,             // a complete reply of 1000 bytes or fewer
        NotAnImage,           // no "GIF87" in the reply; `detail` names a GIF89a or PNG found instead
        Incomplete,           // a picture whose blocks do not run whole to its end: cut short
        HttpStatus,           // the server answered with an error status
        Network,              // refused, unknown host, closed, a bad reply, shorter than announced, a
                              // certificate that does not verify: `detail` says which
        TooLarge,             // a reply larger than a picture can be
        Compressed,           // a compressed reply: not the picture's own bytes
        UnsafePath,           // an image path or file name that could leave the image directory
        NoServer,             // no usable WWW server is set
        WriteFailed,          // the picture could not be written: `detail` says why
        NoImageDirectory,     // no image directory is set
        NoTimeInLastModified, // time-stamp naming, and no time in Last-Modified to name the file
        TimedOut,             // no complete reply before the deadline
        Stopped,              // STOP
    };
    FetchOutcome() = default;
    explicit FetchOutcome(Kind kind, int status = 0, qint64 size = 0, QString detail = QString())
        : kind(kind), status(status), size(size), detail(std::move(detail))
    {
    }

    Kind kind = Stopped;
    int status = 0;     // the HTTP status of HttpStatus
    qint64 size = 0;    // the reply's size for TooShort
    QString detail;     // the words of the kinds that have more than one

    // Stored nothing, for a reason the entry's line shows.
    bool failed() const { return kind != Stored && kind != NotModified && kind != Stopped; }
};

// What a failed fetch's line says after " -- Failed ": "404", "too large", ...
QString failureText(const FetchOutcome &outcome);

} // namespace stormtap
