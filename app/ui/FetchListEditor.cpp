#include "FetchListEditor.h"

#include "MessageBox.h"
#include "RadarSitesPage.h"
#include "SortedListBox.h"
#include "catalogue/Catalogue.h"
#include "pictures/FullAddress.h"
#include "pictures/PictureNames.h"
#include "state/Products.h"
#include "state/Text.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace stormtap {

FetchListEditor::FetchListEditor(State &state, RadarSitesPage &page) : m_state(state), m_page(page)
{
    for (int r = 0; r < int(m_page.optConfig.size()); ++r) {
        connect(m_page.optConfig[r], &QRadioButton::toggled, this, [this, r](bool selected) {
            if (selected)
                showRegion(r);
        });
    }
    connect(m_page.List1, &QListWidget::itemSelectionChanged, this, [this] {
        if (selectedSite() >= 0)
            siteSelected();
    });
    // toggled, not clicked: a box set by these steps runs the same check.
    for (int i = 0; i < ProductCount; ++i)
        connect(m_page.cfgCheckNIDS[i], &QCheckBox::toggled, this, [this, i] { boxChanged(i); });
    connect(m_page.cmdConfigAdd, &QPushButton::clicked, this, &FetchListEditor::add);
    connect(m_page.cmdConfigClear, &QPushButton::clicked, this, &FetchListEditor::clear);
    connect(m_page.cmdAddAddress, &QPushButton::clicked, this, &FetchListEditor::addAddress);
    connect(m_page.txtAddress, &QLineEdit::returnPressed, this, &FetchListEditor::addAddress);
}

void FetchListEditor::showRegion(int region)
{
    m_page.List1->clear();
    for (const QString &line : regionSiteLines(m_state, region))
        m_page.List1->addLine(line);
}

int FetchListEditor::selectedSite() const
{
    const QList<QListWidgetItem *> selected = m_page.List1->selectedItems();
    if (selected.isEmpty())
        return -1;
    return SiteSearch(m_state, selected.first()->text());
}

bool FetchListEditor::offered(int product) const
{
    const QCheckBox *box = m_page.cfgCheckNIDS[product];
    return box->isChecked() && box->isEnabled();
}

bool FetchListEditor::anyOffered() const
{
    for (int j = 0; j < ProductCount; ++j) {
        if (offered(j))
            return true;
    }
    return false;
}

void FetchListEditor::siteSelected()
{
    const int site = selectedSite();
    m_page.cmdConfigAdd->setEnabled(false);
    for (int j = 0; j < ProductCount; ++j) {
        QCheckBox *box = m_page.cfgCheckNIDS[j];
        const bool chosen = m_state.Sites[site].ProductChosen[j] != 0;
        box->setEnabled(false);
        box->setChecked(chosen);
        if (!chosen)
            box->setEnabled(true);
    }
    m_page.cmdConfigAdd->setEnabled(false);
}

void FetchListEditor::showFetchList(const std::vector<SelectionEntry> &entries)
{
    m_page.List2->clear();
    for (const SelectionEntry &entry : entries)
        m_page.List2->addItem(entry.DisplayText);
    showSelectedSite();
}

void FetchListEditor::showSelectedSite()
{
    if (selectedSite() >= 0)
        siteSelected();
}

void FetchListEditor::boxChanged(int index) { m_page.cmdConfigAdd->setEnabled(offered(index) || anyOffered()); }

void FetchListEditor::add()
{
    const int site = selectedSite();
    if (site < 0)
        return;
    SiteRecord &record = m_state.Sites[site];
    for (int j = 0; j < ProductCount; ++j) {
        QCheckBox *box = m_page.cfgCheckNIDS[j];
        record.ProductChosen[j] = box->isChecked() ? 1 : 0;
        if (offered(j)) {
            m_page.List2->addItem(fetchListLine(record.DisplayLine, j));
            box->setEnabled(false);
        }
    }
    m_page.cmdConfigAdd->setEnabled(false);
}

void FetchListEditor::clear()
{
    m_page.List2->clear();
    for (int i = 0; i <= m_state.LastSiteIndex; ++i)
        m_state.Sites[i].ProductChosen = {};
    m_state.UnknownSiteEntries.clear();
    if (selectedSite() < 0)
        return;
    for (QCheckBox *box : m_page.cfgCheckNIDS) {
        box->setChecked(false);
        box->setEnabled(true);
    }
}

// The entry keeps the address as its list text; Save writes it as any entry of
// a site the catalogue does not know, so GLAVEN.CFG keeps its format.
void FetchListEditor::addAddress()
{
    const QString address = m_page.txtAddress->text().trimmed();
    if (address.isEmpty())
        return;
    const auto refuse = [this](const QString &text) {
        showMessage(&m_page, QMessageBox::Warning, QStringLiteral("Full address"), text);
    };
    if (!parseFullAddress(address) || address.toLatin1() != address.toLatin1().trimmed() || !fitsLatin1(address))
        return refuse(QStringLiteral("\"%1\" is not an http:// or https:// address with a host that GLAVEN.CFG can "
                                     "keep (Latin-1 letters only).")
                          .arg(address.left(200)));
    QStringList paths;
    for (int i = 0; i <= m_state.LastSiteIndex; ++i) {
        for (int product = 0; product < ProductCount; ++product) {
            if (m_state.Sites[i].ProductChosen[product])
                paths << productImagePath(m_state.Sites[i].ImagePath, product);
        }
    }
    for (const UnknownSiteEntry &entry : m_state.UnknownSiteEntries)
        paths << entry.ImagePath;
    paths << address;
    const QString other = samePrefixPath(paths, paths.size() - 1);
    if (!other.isEmpty())
        return refuse(QStringLiteral("%1 and %2 would both name their pictures %3...: they would overwrite each "
                                     "other's. Add an address whose file name starts differently.")
                          .arg(address.left(200), other.left(200), filePrefix(address)));
    m_state.UnknownSiteEntries.push_back(UnknownSiteEntry{address, address, 0});
    m_page.List2->addItem(address);
    m_page.txtAddress->clear();
}

} // namespace stormtap
