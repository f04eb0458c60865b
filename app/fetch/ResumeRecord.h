#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace stormtap {

struct State;

// What stormtap-fetch remembers between runs of one GLAVEN.CFG, so that a run
// goes on where the last one ended (cron, a restart of the service or of the
// machine): per entry, the Last-Modified of its newest stored picture (sent as
// If-Modified-Since, so an unchanged picture is not fetched again) and its next
// sequence number (so sequential names go on and rotate as in one long run).
// The window's Retrieve button starts afresh each time and knows nothing of it.
struct ResumeEntry {
    QString imagePath;
    QString lastModified;
    qint16 sequenceNumber = 0; // 1..32767; 0 when the record held no such number
};

struct ResumeRecord {
    QString configPath; // absolute
    QString server;
    qint32 port = 0;
    QString imageDirectory;           // as the pictures are stored: absolute, with its separator
    std::vector<ResumeEntry> entries; // in fetch-list order
};

inline bool operator==(const ResumeEntry &a, const ResumeEntry &b)
{
    return a.imagePath == b.imagePath && a.lastModified == b.lastModified && a.sequenceNumber == b.sequenceNumber;
}

inline bool operator==(const ResumeRecord &a, const ResumeRecord &b)
{
    return a.configPath == b.configPath && a.server == b.server && a.port == b.port &&
           a.imageDirectory == b.imageDirectory && a.entries == b.entries;
}

// The record's file: $XDG_STATE_HOME/stormtap/ (or ~/.local/state/stormtap/)
// + "fetch-" + a hash of the absolute GLAVEN.CFG path + ".json".
QString resumeRecordPath(const QString &configPath);

struct LoadedResumeRecord {
    bool missing = false;
    QString problem; // why it cannot be used, without the path; empty when read
    ResumeRecord record;
};

// Reads a record that anything may have replaced: a regular file of sane size
// that holds a record of the expected form, else a problem.
LoadedResumeRecord readResumeRecord(const QString &path);

// Writes the record safely (a crash leaves the old one or the new one, whole),
// making its folder when missing. A symbolic link in its place is replaced by
// the record, never written through. Empty, or the problem with the path and the
// system's reason.
QString writeResumeRecord(const QString &path, const ResumeRecord &record);

// The record of a run of `configPath` as the state stands.
ResumeRecord recordOf(const State &state, const QString &configPath, const QString &imageDirectory);

// Gives the fetch list of `state`, just loaded from `current.configPath`, the
// Last-Modified and sequence number that `earlier` kept for it. Entries match by
// image path, in order; entries new to the fetch list start afresh, and all of
// them do when the server or the image directory changed, and so does an entry
// whose kept sequence number is none a run makes. Returns how many entries go on.
int resumeEntries(const ResumeRecord &earlier, const ResumeRecord &current, State &state);

} // namespace stormtap
