#pragma once

#include <QProcessEnvironment>

// The environment of stormtap-fetch started as on a server: no display, and no
// journal behind its standard error unless a test gives one.
inline QProcessEnvironment serverEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "JOURNAL_STREAM"})
        environment.remove(name);
    return environment;
}
