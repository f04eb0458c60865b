#pragma once

// What the fetch benchmarks against curl share: the two ways stormtap-fetch
// runs, the processor time of ended children, and figures printed as medians
// with their spread beside a target. (Their targets define FETCH_PROGRAM and
// QUICK_FETCH_PROGRAM.)

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <time.h>
#include <vector>

// One after the other, the designed pauses passing at once; or side by side.
struct FetchMode {
    const char *name;
    QString program;
    int parallel; // connections; 0 one after the other
};

inline std::vector<FetchMode> fetchModes(int connections)
{
    return {{"one after the other", QStringLiteral(QUICK_FETCH_PROGRAM), 0},
            {"side by side", QStringLiteral(FETCH_PROGRAM), connections}};
}

// True when nothing went wrong; else says what, on standard error.
inline bool noError(const QString &error)
{
    if (error.isEmpty())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
}

// The processor time of the children that have ended, in seconds.
inline double childrenCpu()
{
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The processor time of the calling thread, in seconds (to the nanosecond,
// where getrusage may count in scheduler ticks).
inline double threadCpu()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// "median (lowest-highest)"
inline QByteArray spread(std::vector<double> values, int decimals)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return "-";
    return QByteArray::number(median(values), 'f', decimals) + " (" +
           QByteArray::number(values.front(), 'f', decimals) + "-" + QByteArray::number(values.back(), 'f', decimals) +
           ")";
}

// One line: ours against theirs, the ratio of the medians and of each run,
// and whether the target (a ratio; 0 for none) is met.
inline void printRatio(const char *what, const std::vector<double> &ours, const std::vector<double> &theirs,
                       const char *theirName, double target, int decimals = 3, const char *unit = "ms")
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        ratios.push_back(theirs[i] > 0 ? ours[i] / theirs[i] : 0);
    const double ratio = median(theirs) > 0 ? median(ours) / median(theirs) : 0;
    const QByteArray verdict =
        target <= 0 ? QByteArray("no target")
                    : "target within " + QByteArray::number(target, 'f', 1) + (ratio <= target ? ": met" : ": NOT met");
    std::printf("  %-52s stormtap-fetch %s %s, %s %s %s: %.2f x (runs %s), %s\n", what,
                spread(ours, decimals).constData(), unit, theirName, spread(theirs, decimals).constData(), unit, ratio,
                spread(ratios, 2).constData(), verdict.constData());
    std::fflush(stdout);
}
