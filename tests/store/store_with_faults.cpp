// storeImageFile alone, in a process that dies where DyingCalls.cpp is told to
// (STORMTAP_DIE_IN=DIRECTORY/ STORMTAP_DIE_BEFORE=N):
//
//   store_with_faults DIRECTORY/ NAME PREFIX ROTATE(0|1) CONTENT

#include "store/ImageFiles.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s DIRECTORY NAME PREFIX ROTATE CONTENT\n", argv[0]);
        return 2;
    }
    const QString problem =
        stormtap::storeImageFile(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                                 QString::fromLocal8Bit(argv[3]), std::strcmp(argv[4], "1") == 0, QByteArray(argv[5]));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    return 0;
}
