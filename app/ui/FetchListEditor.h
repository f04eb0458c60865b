#pragma once

#include "state/State.h"

#include <QObject>

#include <vector>

namespace stormtap {

class RadarSitesPage;

// The Radar Sites page's handlers: a region option fills List1 with its sites, a
// site picked in List1 shows its products in the boxes, Add puts the ticked ones
// into the fetch list, Clear empties it. The catalogue's ProductChosen flags are
// what lasts; List2 and the boxes show them. Beyond the design, a full http(s)
// address typed beside the product boxes becomes an entry of its own.
class FetchListEditor : public QObject {
    Q_OBJECT
public:
    FetchListEditor(State &state, RadarSitesPage &page);

    // Fills List1 with the sites of one region (AllRegions: every site).
    void showRegion(int region);

    // Shows a fetch list just loaded from GLAVEN.CFG in List2; the flags may
    // have changed under the selected site, so its boxes show them anew.
    void showFetchList(const std::vector<SelectionEntry> &entries);

    // Runs the site-selection steps again when a line of List1 is selected, so
    // that its boxes show the flags as they are now.
    void showSelectedSite();

private:
    void siteSelected();
    void boxChanged(int index);
    void add();
    void clear();
    void addAddress();

    // The site of the selected line of List1, or -1 when no line is selected.
    int selectedSite() const;
    bool offered(int product) const; // checked and enabled: ticked, not yet added
    bool anyOffered() const;

    State &m_state;
    RadarSitesPage &m_page;
};

} // namespace stormtap
