/*
 * Builds the configuration widget: a tab bar over a stack holding the Setup and Radar Sites pages.
 */
#include "ConfigTabs.h"

#include "RadarSitesPage.h"
#include "SetupPage.h"

#include <QStackedWidget>
#include <QTabBar>

namespace stormtap {

ConfigTabs::ConfigTabs(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SSTab1"));
    setAutoFillBackground(true);
    pages = new QStackedWidget(this);
    setup = new SetupPage;
    radarSites = new RadarSitesPage;
    pages->addWidget(setup);
    pages->addWidget(radarSites);
    tabs = new QTabBar(this);
    tabs->addTab(QStringLiteral("Setup"));
    tabs->addTab(QStringLiteral("Radar Sites"));
    tabs->setExpanding(true);
    // Tabs and pages are added in the same order, so tab index 0 shows Setup and 1 shows Radar
    // Sites.
    connect(tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
}

} // namespace stormtap
