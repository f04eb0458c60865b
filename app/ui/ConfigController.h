#pragma once

#include "MessageBox.h"
#include "config/ConfigLocation.h"
#include "config/ConfigReader.h"
#include "config/SetupCheck.h"
#include "pictures/Naming.h"
#include "state/State.h"

#include <QObject>

#include <functional>
#include <vector>

namespace stormtap {

struct ConfigFields;
class SetupPage;

// GLAVEN.CFG on the Setup page: loading it into the state and the page, the
// setup-field fill, Save, and the handlers of the Setup page. The Radar Sites
// page's handlers live in FetchListEditor.
class ConfigController : public QObject {
    Q_OBJECT
public:
    // A loaded fetch list goes to fetchListLoaded, to be shown on the Radar Sites page.
    using FetchListShower = std::function<void(const LoadedConfig &config)>;

    ConfigController(State &state, SetupPage &page, ShowMessage showMessage, FetchListShower fetchListLoaded);

    // Loads GLAVEN.CFG into the settings, the fetch list, List2 and the product
    // flags. A file that cannot be used is reported and changes nothing; false then.
    // Retrieve loads the file twice (for the fields, then for the run): with
    // `repeatReport` false a problem that the last load reported is not shown again.
    bool GetConfig(bool repeatReport = true);
    void fillSetupFields();
    // Writes GLAVEN.CFG; false when it was refused or failed (the user has been told).
    bool save();

    QString configPath() const;
    // The folders whose program directories are never written (systemPrefixes());
    // a test names its own stand-in for /usr.
    void setSystemPrefixes(const QStringList &prefixes);
    // Whether a GLAVEN.CFG has been saved: without one there is nothing to fetch.
    bool configSaved() const;
    // Whether a retrieval would fetch anything, and if not why (no file saved, no
    // server, no entry); read after GetConfig.
    SetupVerdict setupVerdict() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectHandlers();

    void sliderMoved(int index);
    void infiniteChanged(bool checked);
    void namingOptionSelected(int index);
    void imageDirectoryLeft();
    void setSliderQuietly(int index, int position);
    void enableNamingFields(Naming naming);
    void enableStartWith(bool enabled);
    void enableKeepDays(bool enabled);
    // After a Save: a setup that fetches nothing, or a password sent in the clear
    // (unless the file held it so already).
    void warnOfAnIdleSetup(const ConfigFields &texts, bool passwordToldBefore);
    // Tells once which entries name no catalogue site; a load that may not show
    // messages (the one inside a run) leaves the last report as it is.
    void reportUnknownSites(const std::vector<UnknownSiteEntry> &entries, bool mayShow);

    State &m_state;
    SetupPage &m_page;
    ShowMessage m_showMessage;
    FetchListShower m_fetchListLoaded;
    QStringList m_systemPrefixes = systemPrefixes();
    QString m_lastProblem;      // of the last load, empty when it succeeded
    QString m_lastUnknownSites; // the last report of unknown-site entries
};

// What the user does to get a runnable setup, as the messages say it.
QString whatASetupNeeds();

} // namespace stormtap
