#pragma once

#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace stormtap {

class RadarSitesPage;
class SetupPage;

// The configuration screen: two pages under a tab strip. The pages cover the
// whole control, strip included, because their positions are measured from its
// top-left corner; the strip lies on top of them.
class ConfigTabs : public QWidget {
    Q_OBJECT
public:
    explicit ConfigTabs(QWidget *parent = nullptr);
    QTabBar *tabs = nullptr;
    QStackedWidget *pages = nullptr;
    SetupPage *setup = nullptr;
    RadarSitesPage *radarSites = nullptr;
};

} // namespace stormtap
