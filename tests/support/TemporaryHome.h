#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <vector>

// Points the user's home at a temporary directory while it lives, so that what
// the programs keep there stays inside the test: the configuration goes to its
// .config (as for a user who set no XDG_CONFIG_HOME), the pictures of a first
// run to its Pictures, and what the fetcher remembers between runs to its
// state (XDG_STATE_HOME). What the variables held before is given back at the
// end, so that a test may make one per case.
class TemporaryHome {
public:
    TemporaryHome()
    {
        point("HOME", dir.path());
        point("XDG_CONFIG_HOME", QString());
        point("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")));
    }
    ~TemporaryHome()
    {
        for (auto it = m_before.rbegin(); it != m_before.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    // The pictures folder the window offers on a first run.
    QString pictures() const { return dir.filePath(QStringLiteral("Pictures/Stormtap/")); }

    QTemporaryDir dir;

private:
    // Sets `name` to `path`, or unsets it when `path` is empty.
    void point(const char *name, const QString &path)
    {
        m_before.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (path.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(path));
    }

    struct Variable {
        const char *name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Variable> m_before;
};
