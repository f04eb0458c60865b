/*
 * Maps mode names to Misbehaviour::Mode values and back, and turns name-value pairs into a checked
 * Misbehaviour. It also keeps misbehaviours per image path with a countdown. Parsing and modeName
 * share one name table, so a mode can be used only if it has a row there. For each reply, take()
 * prefers an exact path over the wildcard "*" and spends a positive count one reply at a time.
 */
#include "Misbehaviour.h"

namespace {

struct ModeName {
    Misbehaviour::Mode mode;
    const char *name;
};

const ModeName ModeNames[] = {
    {Misbehaviour::Mode::Delay, "delay"},
    {Misbehaviour::Mode::Drop, "drop"},
    {Misbehaviour::Mode::NonGif, "nongif"},
    {Misbehaviour::Mode::Gif89a, "gif89a"},
    {Misbehaviour::Mode::Png, "png"},
    {Misbehaviour::Mode::Size1000, "size1000"},
    {Misbehaviour::Mode::Size1001, "size1001"},
    {Misbehaviour::Mode::Prefix, "prefix"},
    {Misbehaviour::Mode::Status, "status"},
    {Misbehaviour::Mode::NoLastModified, "nolastmodified"},
    {Misbehaviour::Mode::NoContentLength, "nocontentlength"},
    {Misbehaviour::Mode::Cut, "cut"},
    {Misbehaviour::Mode::Gzip, "gzip"},
    {Misbehaviour::Mode::Chunked, "chunked"},
    {Misbehaviour::Mode::Huge, "huge"},
    {Misbehaviour::Mode::Trickle, "trickle"},
    {Misbehaviour::Mode::LastModified, "lastmodified"},
    {Misbehaviour::Mode::Interim, "interim"},
    {Misbehaviour::Mode::LongHeader, "longheader"},
    {Misbehaviour::Mode::Extra, "extra"},
    {Misbehaviour::Mode::Stray, "stray"},
    {Misbehaviour::Mode::Forged, "forged"},
};

// The number is written even when it is out of range, but callers use it only when the result is
// true. So code=99 fails here and falls through to the "bad parameter" error.
bool parseNumber(const QString &text, qint64 min, qint64 max, qint64 *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok && *value >= min && *value <= max;
}

// Accepts an even number of characters, each a digit or a letter a to f in either case, so every
// character pair becomes one byte.
bool isHex(const QString &text)
{
    if (text.size() % 2 != 0)
        return false;
    for (const QChar c : text)
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return false;
    return true;
}

} // namespace

// Returns an empty string for a mode that has no row in the table.
QString Misbehaviour::modeName(Mode mode)
{
    for (const ModeName &m : ModeNames)
        if (m.mode == mode)
            return QLatin1String(m.name);
    return QString();
}

std::optional<Misbehaviour> Misbehaviour::parse(const QList<QPair<QString, QString>> &fields, QString *error)
{
    Misbehaviour result;
    bool haveMode = false;
    // A later field overrides an earlier one, so "mode=drop,mode=status" gives status. An unknown
    // name, or a value outside its range, stops parsing with a message in error.
    for (const auto &[name, value] : fields) {
        qint64 number = 0;
        if (name == QLatin1String("mode")) {
            haveMode = false;
            for (const ModeName &m : ModeNames)
                if (value == QLatin1String(m.name)) {
                    result.mode = m.mode;
                    haveMode = true;
                }
            if (!haveMode) {
                *error = QStringLiteral("unknown mode '%1'").arg(value);
                return std::nullopt;
            }
        } else if (name == QLatin1String("at")) {
            if (value == QLatin1String("request"))
                result.at = DropPoint::Request;
            else if (value == QLatin1String("headers"))
                result.at = DropPoint::Headers;
            else if (value == QLatin1String("body"))
                result.at = DropPoint::Body;
            else {
                *error = QStringLiteral("'at' must be request, headers or body");
                return std::nullopt;
            }
        } else if (name == QLatin1String("code") && parseNumber(value, 100, 999, &number)) {
            result.code = int(number);
        } else if (name == QLatin1String("ms") && parseNumber(value, 0, 3600000, &number)) {
            result.ms = int(number);
        } else if (name == QLatin1String("bytes") && parseNumber(value, 0, qint64(1) << 40, &number)) {
            result.bytes = number;
        } else if (name == QLatin1String("chunks") && parseNumber(value, 1, 100000, &number)) {
            result.chunks = int(number);
        } else if (name == QLatin1String("count") && parseNumber(value, -1, 1000000, &number)) {
            result.count = int(number);
        } else if (name == QLatin1String("hex") && isHex(value)) {
            result.value = QByteArray::fromHex(value.toLatin1());
        } else if (name != QLatin1String("path")) {
            *error = QStringLiteral("bad parameter %1=%2").arg(name, value);
            return std::nullopt;
        }
    }
    if (!haveMode) {
        *error = QStringLiteral("no mode given");
        return std::nullopt;
    }
    return result;
}

void MisbehaviourTable::set(const QString &path, const Misbehaviour &misbehaviour)
{
    // A count of 0 means no replies to spoil, so it clears any entry for the path instead of
    // storing one.
    if (misbehaviour.count == 0)
        m_table.remove(path);
    else
        m_table.insert(path, misbehaviour);
}

std::optional<Misbehaviour> MisbehaviourTable::take(const QString &path)
{
    auto it = m_table.find(path);
    if (it == m_table.end())
        it = m_table.find(QStringLiteral("*"));
    if (it == m_table.end())
        return std::nullopt;
    // The copy is taken before the decrement. With count 2, the first take returns count 2 and
    // leaves 1; the second returns 1 and erases the entry. A count of -1 never counts down.
    const Misbehaviour result = *it;
    if (it->count > 0 && --it->count == 0)
        m_table.erase(it);
    return result;
}
