/*
 * Defines the --parallel option and turns its value into a connection count. withDefaultNumber
 * must run on the raw arguments before parsing, so that a bare --parallel becomes
 * --parallel=DefaultConnections; connections then reads and range-checks the parsed value.
 */
#include "ParallelOption.h"

#include "retrieval/Connections.h"

#include <QCommandLineParser>

namespace stormtap {

namespace {
const QString Name = QStringLiteral("parallel");
} // namespace

ParallelOption::ParallelOption()
    : m_option(Name,
               QStringLiteral("Fetch each round's entries side by side over at most N connections to the server "
                              "(--parallel alone: %1), without the pauses between them; the same requests, checks, "
                              "files and status lines, each line printed as its entry ends.")
                   .arg(DefaultConnections),
               QStringLiteral("N"))
{
}

QStringList ParallelOption::withDefaultNumber(const QStringList &arguments)
{
    QStringList result;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--") + Name)
            result << argument + QLatin1Char('=') + QString::number(DefaultConnections);
        else
            result << argument;
        if (argument == QLatin1String("--"))
            break; // everything after it is left alone
    }
    // Copies the rest unchanged, starting just after the "--" already appended, since result then
    // holds exactly the arguments up to it.
    for (qsizetype i = result.size(); i < arguments.size(); ++i)
        result << arguments[i];
    return result;
}

int ParallelOption::connections(const QCommandLineParser &parser, QString *problem) const
{
    if (!parser.isSet(m_option))
        return 0;
    bool ok = false;
    const int number = parser.value(m_option).toInt(&ok);
    // A value such as 'four' fails toInt and leaves ok false, while 0 or 65 fail the range; '8'
    // returns 8.
    if (ok && number >= 1 && number <= MostConnections)
        return number;
    *problem = QStringLiteral("--parallel takes a number of connections from 1 to %1, not '%2'")
                   .arg(MostConnections)
                   .arg(parser.value(m_option));
    return -1;
}

} // namespace stormtap
