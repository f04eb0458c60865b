#pragma once

#include "state/State.h"

#include <QDir>
#include <QString>

// What the retrieval tests' GLAVEN.CFG holds: the radar server's credentials,
// one round three minutes long, sequential names into `imageDirectory`.
inline stormtap::Settings oneRoundSettings(const QString &server, int port, const QString &imageDirectory)
{
    stormtap::Settings settings;
    settings.Server = server;
    settings.Port = port;
    settings.UserName = "demo";
    settings.Password = "secret";
    settings.RefreshMinutes = 3;
    settings.LoopCount = 1;
    settings.NamingMode = 1;
    settings.ImageDirectory = imageDirectory + QDir::separator();
    return settings;
}
