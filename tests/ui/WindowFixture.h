/*
 * Gives each test its own temporary program directory, optionally with a SITES.DAT, and starts the
 * real window there through startUp, waiting until that window is active. Every message the
 * program shows is recorded in `messages` instead of being shown. frmMain::exitProcess only sets
 * `exited`, so a test can check both. The destructor removes the message handler again.
 */
#pragma once

#include "TemporaryHome.h"
#include "TestFiles.h"
#include "ui/MessageBox.h"
#include "ui/StartUp.h"
#include "ui/frmMain.h"

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

// The lines of a list box, top to bottom.
inline QStringList lines(const QListWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

inline void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }

// A program directory of its own, a started window, and the messages it shows.
struct Message {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

class WindowFixture {
public:
    explicit WindowFixture(const QByteArray &sitesDat = QByteArray(), bool writeSites = true)
    {
        if (writeSites)
            writeFile(QStringLiteral("SITES.DAT"), sitesDat);
        // Installed before startUp, so that messages raised while the window starts are recorded
        // too.
        stormtap::setMessageHandler([this](QMessageBox::Icon icon, const QString &title, const QString &text) {
            messages.push_back({icon, title, text});
        });
        stormtap::frmMain::exitProcess = [this] { exited = true; };
        window = stormtap::startUp(state, dir.path());
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window never became active");
    }
    ~WindowFixture() { stormtap::setMessageHandler({}); }

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        if (!::writeFile(dir.filePath(name), bytes))
            qFatal("cannot write %s", qPrintable(name));
    }

    // Looks a control up by object name among all of the window's children; a missing name stops
    // the whole test run.
    template <typename T> T *find(const QString &name) const
    {
        T *widget = window->findChild<T *>(name);
        if (!widget)
            qFatal("no control named %s", qPrintable(name));
        return widget;
    }

    QTemporaryDir dir;
    stormtap::State state;
    std::unique_ptr<stormtap::frmMain> window;
    std::vector<Message> messages;
    bool exited = false;
};
