#pragma once

#include "pictures/Naming.h"
#include "state/FetchOutcome.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <variant>

namespace stormtap {

// What a retrieval run tells, as values: the window's retrieval screen, the
// fetcher's console and the tests each make their own words of them. They come
// in this order: RunStarted (or CollectionBusy), then per round RoundStarted,
// per entry EntryStarted ... EntryEnded, RoundEnded and PicturesFlushed, and
// RunEnded last.
namespace news {

struct RunStarted {
    qint16 loopCount = 0; // the rounds of the run (EndlessRounds: until stopped)
};

// The run did not begin: `holder` is storing pictures in `directory` already.
struct CollectionBusy {
    QString directory;
    QString holder;
};

struct RoundStarted {
    qint16 number = 0;
    QDateTime at;           // local wall-clock time
    QDateTime nextAt;       // when the next round is due; invalid for the run's last
    qint64 nextCheckMs = 0; // the same on the monotonic clock, due even after the last
};

// The fetch of an entry begins. Paced, its line says so at once ("Getting ...");
// side by side, an entry's line is shown once, when it has ended.
struct EntryStarted {
    qint16 entry = 0; // Selections index: the entry's line is row entry - 1
    QString displayText;
    bool announced = false;
};

// The share of the paced fetch's reply received so far, 0 to 100.
struct Progress {
    int percent = 0;
};

// Whether any fetch is under way.
struct Downloading {
    bool active = false;
};

// A reply was taken for a new image: the alert flag.
struct NewImage {};
// The alert starts: a picture is about to be stored.
struct AlertStarted {};
// The WWW Server rejected the user name and password (or their absence).
struct AccessDenied {};

// An entry's fetch has ended; everything its line says (entryLine).
struct EntryEnded {
    qint16 entry = 0;
    FetchOutcome outcome;
    QString prefix;       // the entry's file prefix
    QString lastModified; // stored: the picture's; repeat: the entry's
    qint16 number = 0;    // stored: the picture's sequence number; repeat: the last one stored
    QString storedName;   // stored: the picture's file name
    Naming naming = Naming::Sequential;
};

// The round has fetched all its entries and their pictures are durable.
struct RoundEnded {
    qint16 number = 0;
    int stored = 0;
    int unchanged = 0;
    int failed = 0;
};

// A flush of stored pictures ended: within about a second of a stored
// picture, at the end of each round and after STOP.
struct PicturesFlushed {
    bool durable = true;
    QString problem; // why not
};

// The round's cleanup of the archive removed pictures older than the days kept.
struct ArchivePruned {
    int removed = 0;
    QStringList prefixes; // the entries they were of
    QDateTime oldestKept; // UTC
};

// `origin` sent a reply nobody asked for: each later request to it goes on a
// new connection.
struct ServerDistrusted {
    QString origin;
};

struct RunEnded {
    bool allRounds = false; // every round fetched (not stopped, not busy)
};

} // namespace news

using RetrievalEvent =
    std::variant<news::RunStarted, news::CollectionBusy, news::RoundStarted, news::EntryStarted, news::Progress,
                 news::Downloading, news::NewImage, news::AlertStarted, news::AccessDenied, news::EntryEnded,
                 news::RoundEnded, news::PicturesFlushed, news::ArchivePruned, news::ServerDistrusted, news::RunEnded>;

// Handlers of the events a listener cares for, as one visitor:
// std::visit(Overloaded{[](const news::RoundStarted &) {...}, [](const auto &) {}}, event).
template <class... Handlers> struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Whoever shows a run: told every event, in order.
class RetrievalListener {
public:
    virtual ~RetrievalListener() = default;
    virtual void tell(const RetrievalEvent &event) = 0;
};

} // namespace stormtap
