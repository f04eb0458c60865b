#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// The files the configuration pages' tests start from.
namespace page_files {

// File order differs from the sorted order of List1.
inline const QByteArray ThreeSites = "\"KCCC Chicago, IL\",KCCC,2\r\n"
                                     "\"Kaaa albany, NY\",KAAA,1\r\n"
                                     "\"KBBB Boston, MA\",KBBB,3\r\n";

// The files' image directory: one that exists, so that Save has nothing to warn
// about, whatever folders this machine has.
inline QString imageDirectory()
{
    static const QTemporaryDir images;
    return images.path() + QLatin1Char('/');
}

// GLAVEN.CFG's settings lines.
inline QByteArray header(const QByteArray &rounds = "20", const QByteArray &refresh = "15",
                         const QByteArray &mode = "1")
{
    return "\"radar.example\"\r\n8080\r\n\"me\"\r\n\"secret\"\r\n" + refresh + "\r\n" + rounds + "\r\n" + mode +
           "\r\n\"" + imageDirectory().toLocal8Bit() + "\"\r\n";
}

// One fetch-list entry of GLAVEN.CFG.
inline QByteArray entry(const QByteArray &imagePath, const QByteArray &text, int product = 0)
{
    return "\"" + imagePath + "\"\r\n\"" + text + "\"\r\n" + QByteArray::number(product) + "\r\n";
}

inline const QByteArray ChicagoVelocity = entry("KCCCanbv.gif", "Chicago, IL    Base Velocity", 1);

} // namespace page_files
