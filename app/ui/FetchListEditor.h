#pragma once

#include "config/ConfigReader.h"
#include "state/State.h"

#include <QObject>

#include <vector>

class QListWidgetItem;

namespace stormtap {

class RadarSitesPage;

// The Radar Sites page's handlers: a region option fills List1 with its sites, a
// site picked in List1 shows its products in the boxes, Add puts the ticked ones
// into the fetch list, Clear empties it. The catalogue's ProductChosen flags are
// what lasts; List2 and the boxes show them. Beyond the design, a full http(s)
// address typed beside the product boxes becomes an entry of its own, whose
// text the user may edit in List2, and Remove (or Delete) takes one entry out.
class FetchListEditor : public QObject {
    Q_OBJECT
public:
    FetchListEditor(State &state, RadarSitesPage &page);

    // Fills List1 with the sites of one region (AllRegions: every site).
    void showRegion(int region);

    // Shows a fetch list just loaded from GLAVEN.CFG in List2; the flags may
    // have changed under the selected site, so its boxes show them anew.
    void showFetchList(const LoadedConfig &config);

    // Runs the site-selection steps again when a line of List1 is selected, so
    // that its boxes show the flags as they are now.
    void showSelectedSite();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void siteSelected();
    void boxChanged(int index);
    void add();
    void clear();
    void addAddress();
    void removeSelected();
    void entryTextEdited(QListWidgetItem *item);

    // A line of List2 that knows its entry, so that it can be removed or renamed.
    void addLine(const EntryPlace &place, const QString &imagePath, const QString &displayText);
    // The text a new full-address entry is saved with.
    QString defaultText(const QString &address) const;

    // The site of the selected line of List1, or -1 when no line is selected.
    int selectedSite() const;
    bool offered(int product) const; // checked and enabled: ticked, not yet added
    bool anyOffered() const;

    State &m_state;
    RadarSitesPage &m_page;
};

} // namespace stormtap
