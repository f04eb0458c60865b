/*
 * Turns the "WWW Server" field into a ServerAddress, or into a message that says what is wrong,
 * and builds request URLs from the result. parseServerField strips the scheme and typing habits
 * and splits host from port. It hands the host to hostProblem, which checks brackets and
 * characters before hostNameProblem checks the parts between dots and dotted numbers. The port
 * goes through parsePort, the same rule the Port field uses. runServer chains parsing and
 * effectivePort once per run and gives nothing for an empty or unusable field.
 */
#include "ServerAddress.h"

#include "catalogue/ItemReader.h"
#include "state/Text.h"

#include <QStringList>

#include <algorithm>
#include <arpa/inet.h>
#include <sys/socket.h>

namespace stormtap {

namespace {

// Matched case-insensitively at the start of the field, and put back in front of the host when
// imageUrl builds a URL.
const QString Plain = QStringLiteral("http://");
const QString Secure = QStringLiteral("https://");
// As DNS allows: 253 characters in all, 63 between two dots.
constexpr int MaxHostNameLength = 253;
constexpr int MaxLabelLength = 63;
// Appended to every problem message, after the part that names the field and what is wrong with
// it.
const QString WhatToType = QStringLiteral("; type a host name such as radar.example.org, or https://radar.example.org");

bool isHostCharacter(QChar c)
{
    // The test below 0x80 keeps letters and digits to ASCII, because isLetterOrNumber alone also
    // accepts letters such as "é".
    return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('-') || c == QLatin1Char('.') ||
           c == QLatin1Char('_');
}

bool isAddressCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || c == QLatin1Char(':') || c == QLatin1Char('.');
}

bool isDigits(const QString &text)
{
    // An empty text is not digits, so an empty part never counts as a number here.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                          [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool isAddress(int family, const QString &text)
{
    // Sixteen bytes hold an IPv6 address, the larger of the two families inet_pton is called with
    // here.
    unsigned char address[16];
    // inet_pton returns 1 only when the whole text is an address of that family.
    return ::inet_pton(family, text.toLatin1().constData(), address) == 1;
}

// Why a name of letters, digits, "-", "." and "_" is no host name: each part
// between the dots holds 1 to 63 characters and neither starts nor ends with
// "-"; one dot may end it. All digits at the end make it an IPv4 address, which
// must then be one.
QString hostNameProblem(const QString &host)
{
    if (host.size() > MaxHostNameLength)
        return QStringLiteral("is longer than %1 characters").arg(MaxHostNameLength);
    QStringList labels = host.split(QLatin1Char('.'));
    // "radar." gives ["radar", ""], and the empty last part is dropped; "." gives ["", ""], keeps
    // [""] and is reported as holding an empty part.
    if (labels.size() > 1 && labels.last().isEmpty())
        labels.removeLast();
    for (const QString &label : labels) {
        if (label.isEmpty())
            return QStringLiteral("holds an empty part between its dots");
        if (label.size() > MaxLabelLength)
            return QStringLiteral("holds a part longer than %1 characters").arg(MaxLabelLength);
        if (label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return QStringLiteral("holds a part that starts or ends with \"-\"");
    }
    if (isDigits(labels.last())) {
        if (labels.size() == 1)
            return QStringLiteral("is a number, not a host name (a port goes after the host: radar.example.org:%1)")
                .arg(labels.last().left(5));
        if (!isAddress(AF_INET, host))
            return QStringLiteral("is no IPv4 address (four numbers from 0 to 255, such as 10.0.0.1)");
    }
    return {};
}

// Why `host` is neither a host name, nor an IPv4 address, nor an IPv6 address in
// brackets; an empty text when it is one of them.
QString hostProblem(const QString &host)
{
    if (host.isEmpty())
        return QStringLiteral("holds no host name");
    if (host.startsWith(QLatin1Char('['))) {
        // Drops the first and last characters, the brackets; parseServerField passes a bracketed
        // host only when it ends at its "]".
        const QString inside = host.mid(1, host.size() - 2);
        for (QChar c : inside) {
            if (!isAddressCharacter(c))
                return QStringLiteral("holds the character \"%1\" inside its brackets").arg(c);
        }
        // The character loop above runs first so that a stray character is named in the message
        // instead of only failing inet_pton.
        return isAddress(AF_INET6, inside) ? QString() : QStringLiteral("holds no IPv6 address in its brackets");
    }
    // A blank is tested first so that it gets its own message rather than being quoted as an odd
    // character.
    for (QChar c : host) {
        if (c.isSpace())
            return QStringLiteral("holds a blank");
        if (!isHostCharacter(c))
            return QStringLiteral("holds the character \"%1\"").arg(c);
    }
    return hostNameProblem(host);
}

} // namespace

bool isPortNumber(qint64 number) { return number >= LowestPort && number <= HighestPort; }

QString portRangeWords() { return QStringLiteral("a whole number from %1 to %2").arg(LowestPort).arg(HighestPort); }

std::optional<int> parsePort(const QString &text)
{
    const QString digits = trimBlanks(text);
    // At most five digits, so toInt cannot overflow; "080" gives 80, while "65536" passes this
    // test and is refused by isPortNumber.
    if (digits.size() > 5 || !isDigits(digits))
        return std::nullopt;
    const int port = digits.toInt();
    if (!isPortNumber(port))
        return std::nullopt;
    return port;
}

ServerField parseServerField(const QString &field)
{
    ServerField result;
    QString text = field.trimmed();
    // An empty field leaves cleaned, address and problem all empty, which checkSetup reads as
    // NoServer.
    if (text.isEmpty())
        return result;

    ServerAddress address;
    QString scheme;
    if (text.startsWith(Secure, Qt::CaseInsensitive)) {
        scheme = text.left(Secure.size());
        text = text.mid(Secure.size());
        address.secure = true;
    }
    // Until nothing changes, so that the field as kept cleans to itself: taking
    // one habit away may uncover another ("http:// radar/ /").
    for (QString before; before != text;) {
        before = text;
        text = text.trimmed();
        if (!address.secure && text.startsWith(Plain, Qt::CaseInsensitive))
            text = text.mid(Plain.size());
        while (text.endsWith(QLatin1Char('/')))
            text.chop(1);
    }
    result.cleaned = scheme + text;
    const QString shown = QStringLiteral("the WWW server \"%1\" ").arg(itemExcerpt(field.trimmed()));

    QString problem;
    QString portText;
    // Once the habits are gone, any "://" left is some other scheme, and any "/" is a path.
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (schemeEnd >= 0) {
        problem = QStringLiteral("starts with \"%1\"; only http:// and https:// servers can be asked")
                      .arg(text.left(schemeEnd + 3));
    } else if (slash >= 0) {
        problem = QStringLiteral("holds a path (\"%1\")").arg(itemExcerpt(text.mid(slash)));
    } else {
        // A port follows the last colon, after the brackets of an IPv6 address.
        const qsizetype bracket = text.startsWith(QLatin1Char('[')) ? text.indexOf(QLatin1Char(']')) : -1;
        // The search starts at the closing bracket, so colons inside an IPv6 address are skipped;
        // without a bracket the first colon is taken.
        const qsizetype colon = text.indexOf(QLatin1Char(':'), bracket >= 0 ? bracket : 0);
        if (text.startsWith(QLatin1Char('[')) && bracket < 0) {
            problem = QStringLiteral("opens a bracket it does not close");
        } else if (bracket >= 0 && bracket + 1 < text.size() && colon != bracket + 1) {
            problem = QStringLiteral("holds something after its IPv6 address that is no port");
        } else {
            // "radar.example.org:8080" gives colon 17, host "radar.example.org" and port text
            // "8080".
            address.host = colon >= 0 ? text.left(colon) : text;
            if (colon >= 0)
                portText = text.mid(colon + 1);
            problem = hostProblem(address.host);
        }
        if (problem.isEmpty() && colon >= 0) {
            // The field is trimmed already: a blank after the colon is a mistake.
            address.port = portText.trimmed() == portText ? parsePort(portText) : std::nullopt;
            // Also reached by "radar:", whose empty port text fails parsePort.
            if (!address.port)
                problem = QStringLiteral("names the port \"%1\", which is not %2")
                              .arg(itemExcerpt(portText), portRangeWords());
        }
    }
    if (!problem.isEmpty()) {
        result.problem = shown + problem + WhatToType;
        return result;
    }
    result.address = address;
    return result;
}

int effectivePort(const ServerAddress &address, int portSetting)
{
    if (address.port)
        return *address.port;
    // With no port in the field, a secure address and a Port setting of 80 give 443, while a
    // setting of 8443 stays 8443.
    if (address.secure && portSetting == 80)
        return 443;
    return portSetting;
}

QString imageUrl(const ServerAddress &address, int port, const QString &imagePath)
{
    return (address.secure ? Secure : Plain) + address.host + QLatin1Char(':') + QString::number(port) +
           QStringLiteral("/graphics/nexrad/") + imagePath;
}

std::optional<RunServer> runServer(const Settings &settings)
{
    const ServerField field = parseServerField(settings.Server);
    // Empty for an empty field as well as for a field with a problem.
    if (!field.address)
        return std::nullopt;
    return RunServer{*field.address, effectivePort(*field.address, settings.Port)};
}

} // namespace stormtap
