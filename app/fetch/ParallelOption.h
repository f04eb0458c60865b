#pragma once

#include <QCommandLineOption>
#include <QStringList>

class QCommandLineParser;

namespace stormtap {

// --parallel[=N]: fetch each round's entries side by side over at most N
// connections (without a number: DefaultConnections).
class ParallelOption {
public:
    static constexpr int MostConnections = 64;

    ParallelOption();
    const QCommandLineOption &option() const { return m_option; }

    // The command line with a bare --parallel given its default number, which
    // QCommandLineParser cannot leave out.
    static QStringList withDefaultNumber(const QStringList &arguments);

    // The number of connections; 0 without the option, -1 (and the problem)
    // when the number is not one from 1 to MostConnections.
    int connections(const QCommandLineParser &parser, QString *problem) const;

private:
    QCommandLineOption m_option;
};

} // namespace stormtap
