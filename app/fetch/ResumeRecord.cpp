/*
 * Locates, reads, checks, builds and writes the resume record, a small JSON file for each config
 * path under the XDG state directory. recordOf snapshots the state, recordBytes serialises it by
 * hand, and writeResumeRecord stores it through writeFileSafely after dealing with links and
 * special files. readResumeRecord loads it within a size limit, and parse checks the type of every
 * field. resumeEntries then copies progress from an earlier record into the state, matching
 * entries by image path, and does so only when the config, server, port and image directory are
 * all unchanged.
 */
#include "ResumeRecord.h"

#include "files/SafeWrite.h"
#include "files/UserFile.h"
#include "state/State.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace stormtap {

namespace {

// parse accepts only a record whose format field equals this text exactly, so files of any other
// kind or layout are refused.
const QLatin1String Format("stormtap-fetch resume record 1");

// 1000 entries of a few hundred bytes each fit many times over.
constexpr qint64 MaxRecordBytes = qint64(4) * 1024 * 1024;

QString stateDirectory()
{
    // Relative values are to be ignored, as the XDG base directory rules say.
    const QString xdg = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    // With XDG_STATE_HOME unset, empty or relative, the folder is ~/.local/state/stormtap;
    // cleanPath merges the doubled slash, so a value of /var/st/ gives /var/st/stormtap.
    const QString base = QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/stormtap"));
}

// Only what a run can have saved: 1 up to 32767, the most the 16-bit counter
// holds. Checked as the number it is, before any conversion; anything else (0,
// -5, 1.5, 1e19, "12") is no sequence number, and its entry starts afresh.
qint16 sequenceNumberOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // 32767 passes and converts exactly, while 32768 fails the range test first, so the cast to
    // qint16 never overflows.
    if (!(number >= 1 && number <= std::numeric_limits<qint16>::max()) || number != std::floor(number))
        return 0;
    return qint16(number);
}

std::optional<ResumeRecord> parse(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A document that is not an object yields an empty object here, which then fails the format
    // check.
    const QJsonObject object = document.object();
    if (error.error != QJsonParseError::NoError || object.value("format").toString() != Format ||
        !object.value("config").isString() || !object.value("server").isString() || !object.value("port").isDouble() ||
        !object.value("imageDirectory").isString() || !object.value("entries").isArray())
        return std::nullopt;
    ResumeRecord record;
    record.configPath = object.value("config").toString();
    record.server = object.value("server").toString();
    record.port = object.value("port").toInt();
    record.imageDirectory = object.value("imageDirectory").toString();
    const QJsonArray entries = object.value("entries").toArray();
    // The count is checked before the loop, so an oversized array is refused without building any
    // of its entries.
    if (entries.size() > SelectionSlots)
        return std::nullopt;
    // An entry that is not an object gives an empty object whose fields fail the string checks, so
    // one bad entry rejects the whole record; a bad sequenceNumber alone only sets that entry's
    // number to 0.
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        if (!entry.value("imagePath").isString() || !entry.value("lastModified").isString())
            return std::nullopt;
        record.entries.push_back(ResumeEntry{entry.value("imagePath").toString(),
                                             entry.value("lastModified").toString(),
                                             sequenceNumberOf(entry.value("sequenceNumber"))});
    }
    return record;
}

// A JSON string: written by hand, as the record is saved after every batch of
// pictures and a document object costs many times the few bytes it makes.
void appendJsonString(QByteArray &out, const QString &text)
{
    out += '"';
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (quint8(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(quint8(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

QByteArray recordBytes(const ResumeRecord &record)
{
    QByteArray out;
    // The reserve is only an estimate, 256 bytes for the header and 96 per entry; the array grows
    // past it when needed.
    out.reserve(256 + qsizetype(record.entries.size()) * 96);
    const auto field = [&out](const char *name, const QString &value) {
        out += "    \"";
        out += name;
        out += "\": ";
        appendJsonString(out, value);
        // Every named field ends with a comma because "entries" always follows them as the last
        // member.
        out += ",\n";
    };
    out += "{\n";
    field("format", Format);
    field("config", record.configPath);
    field("server", record.server);
    out += "    \"port\": " + QByteArray::number(record.port) + ",\n";
    field("imageDirectory", record.imageDirectory);
    out += "    \"entries\": [";
    // The separator puts a newline before the first entry and a comma and newline before each
    // later one, so no trailing comma is written.
    const char *separator = "\n";
    for (const ResumeEntry &entry : record.entries) {
        out += separator;
        out += "        {\"imagePath\": ";
        appendJsonString(out, entry.imagePath);
        out += ", \"lastModified\": ";
        appendJsonString(out, entry.lastModified);
        out += ", \"sequenceNumber\": " + QByteArray::number(entry.sequenceNumber) + "}";
        separator = ",\n";
    }
    // An empty list closes as "[]" on the same line; otherwise the closing bracket goes on a line
    // of its own.
    out += record.entries.empty() ? "]\n}\n" : "\n    ]\n}\n";
    return out;
}

} // namespace

QString resumeRecordPath(const QString &configPath)
{
    // The absolute path is hashed, so the record's name depends on the working directory only
    // through that path; keeping 32 of SHA-256's 64 hex digits gives names such as fetch-<32 hex
    // digits>.json.
    const QByteArray hash =
        QCryptographicHash::hash(QFileInfo(configPath).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return stateDirectory() + QStringLiteral("/fetch-") + QString::fromLatin1(hash) + QStringLiteral(".json");
}

LoadedResumeRecord readResumeRecord(const QString &path)
{
    LoadedResumeRecord result;
    const UserFile file = readUserFile(path, MaxRecordBytes);
    // missing is copied before the problem check, so it is passed on even when readUserFile also
    // names a problem.
    result.missing = file.missing;
    if (!file.problem.isEmpty()) {
        result.problem = file.problem;
        return result;
    }
    const std::optional<ResumeRecord> record = parse(file.bytes);
    if (record)
        result.record = *record;
    else
        result.problem = QStringLiteral("it holds no record of stormtap-fetch");
    return result;
}

QString writeResumeRecord(const QString &path, const ResumeRecord &record)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("Cannot make %1.").arg(QDir::toNativeSeparators(folder));
    // A link in the record's place is replaced, never written through: what it
    // points at is not ours (and a dangling one would be created).
    struct stat link {};
    // lstat examines the link itself. The save stops only when the path is a link and unlink
    // fails; when lstat fails, as with no file yet, the save goes on.
    if (::lstat(QFile::encodeName(path).constData(), &link) == 0 && S_ISLNK(link.st_mode) &&
        ::unlink(QFile::encodeName(path).constData()) != 0)
        return QStringLiteral("Cannot save %1: it is a symbolic link that cannot be removed: %2.")
            .arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
    const QString special = specialFileProblem(path);
    if (!special.isEmpty())
        return QStringLiteral("Cannot save %1: %2.").arg(shown, special);
    // Each failure is returned as a sentence ending in a period, which ResumeKeeper::saved places
    // before "The next run starts afresh."
    const QString reason = writeFileSafely(path, recordBytes(record));
    if (!reason.isEmpty())
        return QStringLiteral("Cannot save %1: %2.").arg(shown, reason);
    return QString();
}

ResumeRecord recordOf(const State &state, const QString &configPath, const QString &imageDirectory)
{
    ResumeRecord record;
    record.configPath = configPath;
    record.server = state.settings.Server;
    record.port = state.settings.Port;
    record.imageDirectory = imageDirectory;
    // Selections is read from index 1 through EntryCount, and the record keeps that order.
    for (qint16 i = 1; i <= state.EntryCount; ++i) {
        const SelectionEntry &entry = state.Selections[i];
        record.entries.push_back(ResumeEntry{entry.ImagePath, entry.LastModified, entry.SequenceNumber});
    }
    return record;
}

int resumeEntries(const ResumeRecord &earlier, const ResumeRecord &current, State &state)
{
    // A change in any of these four fields makes every entry start afresh.
    if (earlier.configPath != current.configPath || earlier.server != current.server || earlier.port != current.port ||
        earlier.imageDirectory != current.imageDirectory)
        return 0;
    // used stops one earlier entry from feeding two current ones. With the same image path listed
    // twice in both records, the first current entry takes the first earlier one and the second
    // takes the second.
    std::vector<bool> used(earlier.entries.size(), false);
    int resumed = 0;
    for (qint16 i = 1; i <= state.EntryCount; ++i) {
        SelectionEntry &entry = state.Selections[i];
        for (size_t k = 0; k < earlier.entries.size(); ++k) {
            if (used[k] || earlier.entries[k].imagePath != entry.ImagePath)
                continue;
            used[k] = true;
            // used is already set at this point, so an earlier entry without a valid number is
            // still used up, and the current entry does not look for a later match.
            if (earlier.entries[k].sequenceNumber < 1)
                break; // no number a run makes: this entry starts afresh
            entry.LastModified = earlier.entries[k].lastModified;
            entry.SequenceNumber = earlier.entries[k].sequenceNumber;
            ++resumed;
            break;
        }
    }
    // Only entries given a number are counted; three entries with two matched return 2, which
    // ResumeKeeper logs as 2 of 3.
    return resumed;
}

} // namespace stormtap
