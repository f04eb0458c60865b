/*
 * Drives the Radar Sites page: a region option refills List1, a site picked there sets the product
 * boxes from its ProductChosen flags, Add and Add URL put entries into List2 and the state, and
 * Clear and Remove take them out. The state's ProductChosen flags and UnknownSiteEntries are what
 * lasts; each List2 line carries its entry's site, product, path and text in item data roles, so
 * that removing or renaming can find the entry again. A box that is ticked and enabled is a
 * product still to be added; once added it is disabled.
 */
#include "FetchListEditor.h"

#include "MessageBox.h"
#include "RadarSitesPage.h"
#include "SortedListBox.h"
#include "catalogue/Catalogue.h"
#include "config/EntryEdits.h"
#include "pictures/EntryText.h"
#include "pictures/FullAddress.h"
#include "pictures/PictureNames.h"
#include "state/Products.h"
#include "state/Text.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace stormtap {

namespace {
// What each line of List2 keeps of its entry.
enum EntryRole { SiteRole = Qt::UserRole, ProductRole, ImagePathRole, DisplayTextRole };
} // namespace

FetchListEditor::FetchListEditor(State &state, RadarSitesPage &page) : m_state(state), m_page(page)
{
    // optConfig is indexed by region number, so r goes straight to showRegion; toggled also fires
    // for the option being left, hence the selected test.
    for (int r = 0; r < int(m_page.optConfig.size()); ++r) {
        connect(m_page.optConfig[r], &QRadioButton::toggled, this, [this, r](bool selected) {
            if (selected)
                showRegion(r);
        });
    }
    // With no line selected, selectedSite gives -1 and the boxes keep their state, because
    // siteSelected indexes Sites with the site it finds.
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
    connect(m_page.cmdConfigRemove, &QPushButton::clicked, this, &FetchListEditor::removeSelected);
    connect(m_page.List2, &QListWidget::itemChanged, this, &FetchListEditor::entryTextEdited);
    m_page.List2->installEventFilter(this);
}

// Delete on List2 is handled here and consumed by returning true, so the view does nothing more
// with it; every other event goes on as usual.
bool FetchListEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page.List2 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removeSelected();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void FetchListEditor::showRegion(int region)
{
    m_page.List1->clear();
    for (const QString &line : regionSiteLines(m_state, region))
        m_page.List1->addLine(line);
}

int FetchListEditor::selectedSite() const
{
    // Only the first selected line counts, and its text is looked up again with SiteSearch rather
    // than kept on the item.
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

// Precondition: selectedSite() is at least 0, as every caller checks first.
void FetchListEditor::siteSelected()
{
    const int site = selectedSite();
    m_page.cmdConfigAdd->setEnabled(false);
    for (int j = 0; j < ProductCount; ++j) {
        QCheckBox *box = m_page.cfgCheckNIDS[j];
        const bool chosen = m_state.Sites[site].ProductChosen[j] != 0;
        // Each box is disabled before its check state is set: setChecked emits toggled, and
        // boxChanged then sees the box as not offered, so showing a chosen product never counts as
        // a fresh tick.
        box->setEnabled(false);
        box->setChecked(chosen);
        if (!chosen)
            box->setEnabled(true);
    }
    // Boxes further on may still be ticked and enabled from the previous site when an earlier one
    // toggles, so boxChanged can switch Add on mid-loop. Example: for a site with only product 0
    // chosen, box 0 ends checked and disabled, boxes 1 to 5 unchecked and enabled, and Add is off.
    m_page.cmdConfigAdd->setEnabled(false);
}

void FetchListEditor::showFetchList(const LoadedConfig &config)
{
    m_page.List2->clear();
    for (size_t i = 0; i < config.entries.size(); ++i) {
        // config.places may be shorter than config.entries; an entry without a place gets the
        // default EntryPlace, the same place an added address is given.
        const EntryPlace place = i < config.places.size() ? config.places[i] : EntryPlace{};
        addLine(place, config.entries[i].ImagePath, config.entries[i].DisplayText);
    }
    // The loaded flags may differ from what the selected site's boxes show, so they are set again.
    showSelectedSite();
}

void FetchListEditor::addLine(const EntryPlace &place, const QString &imagePath, const QString &displayText)
{
    // List2 takes ownership of the item at addItem.
    auto *item = new QListWidgetItem(entryText(imagePath, displayText));
    item->setData(SiteRole, place.site);
    item->setData(ProductRole, place.product);
    item->setData(ImagePathRole, imagePath);
    item->setData(DisplayTextRole, displayText);
    item->setToolTip(imagePath);
    // A site's text is made from its line and finds the site again when read:
    // only an address names itself.
    if (place.site < 0 && isFullAddress(imagePath))
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    // The blocker holds back every List2 signal, itemChanged among them, while the line goes in.
    const QSignalBlocker quiet(m_page.List2);
    m_page.List2->addItem(item);
}

void FetchListEditor::showSelectedSite()
{
    if (selectedSite() >= 0)
        siteSelected();
}

// Add is on while at least one box is ticked and enabled; unticking the last such box turns it
// off.
void FetchListEditor::boxChanged(int index) { m_page.cmdConfigAdd->setEnabled(offered(index) || anyOffered()); }

void FetchListEditor::add()
{
    const int site = selectedSite();
    if (site < 0)
        return;
    SiteRecord &record = m_state.Sites[site];
    for (int j = 0; j < ProductCount; ++j) {
        QCheckBox *box = m_page.cfgCheckNIDS[j];
        // Every flag follows its box: an added product's box stays checked while disabled and
        // keeps 1, and an unticked box gives 0.
        record.ProductChosen[j] = box->isChecked() ? 1 : 0;
        if (offered(j)) {
            addLine({site, j}, productImagePath(record.ImagePath, j), fetchListLine(record.DisplayLine, j));
            // Disabling the box marks the product as added, so a second Add cannot list it twice.
            // Example: product 0 already added and product 2 ticked leaves flags 0 and 2 at 1 and
            // adds one line, for product 2.
            box->setEnabled(false);
        }
    }
    m_page.cmdConfigAdd->setEnabled(false);
}

void FetchListEditor::clear()
{
    m_page.List2->clear();
    // LastSiteIndex is the last valid index, hence the <=.
    for (int i = 0; i <= m_state.LastSiteIndex; ++i)
        m_state.Sites[i].ProductChosen = {};
    m_state.UnknownSiteEntries.clear();
    // With no site selected the boxes are left alone; siteSelected sets them once a site is
    // picked.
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
    // Whitespace at the ends is dropped; an empty field is ignored without a message.
    const QString address = m_page.txtAddress->text().trimmed();
    if (address.isEmpty())
        return;
    // refuse returns void, so return refuse(...) ends addAddress right after the warning.
    const auto refuse = [this](const QString &text) {
        showMessage(&m_page, QMessageBox::Warning, QStringLiteral("Full address"), text);
    };
    // The address must parse as a full address, fit Latin-1 and have nothing left to trim once
    // converted; the echoed address is cut to 200 characters.
    if (!parseFullAddress(address) || address.toLatin1() != address.toLatin1().trimmed() || !fitsLatin1(address))
        return refuse(QStringLiteral("\"%1\" is not an http:// or https:// address with a host that GLAVEN.CFG can "
                                     "keep (Latin-1 letters only).")
                          .arg(address.left(200)));
    // Every image path the fetch list holds: each chosen product of each site, then each address
    // entry, with the new address last.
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
    // The last path, the new address, is checked against all the others; a clashing path comes
    // back, otherwise an empty string.
    const QString other = samePrefixPath(paths, paths.size() - 1);
    if (!other.isEmpty())
        return refuse(QStringLiteral("%1 and %2 would both name their pictures %3...: they would overwrite each "
                                     "other's. Add an address whose file name starts differently.")
                          .arg(address.left(200), other.left(200), filePrefix(address)));
    const QString text = defaultText(address);
    m_state.UnknownSiteEntries.push_back(UnknownSiteEntry{address, text, 0});
    addLine(EntryPlace{}, address, text);
    // The field is cleared only on success, so refused input stays there to be corrected.
    m_page.txtAddress->clear();
}

QString FetchListEditor::defaultText(const QString &address) const
{
    // A file name that starts like a site's line would be read back as that
    // site's entry: such an address keeps itself as its text.
    const QString text = fullAddressText(address);
    // A text that displayTextProblem objects to is replaced by the address itself.
    return displayTextProblem(m_state, text).isEmpty() ? text : address;
}

void FetchListEditor::removeSelected()
{
    QListWidget *list = m_page.List2;
    const QList<QListWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem *item = selected.first();
    // The row is read before removal so that the line now at that row can be selected.
    const int row = list->row(item);
    const EntryPlace place{item->data(SiteRole).toInt(), item->data(ProductRole).toInt()};
    // The state is updated from the line's stored data before any line is deleted.
    removeEntry(m_state, place, item->data(ImagePathRole).toString(), item->data(DisplayTextRole).toString());
    if (place.site < 0) {
        // takeItem detaches the line from List2 and delete frees it.
        delete list->takeItem(row);
    } else {
        // One flag stands for every line of that site and product a file held.
        for (int i = list->count() - 1; i >= 0; --i) {
            const QListWidgetItem *line = list->item(i);
            if (line->data(SiteRole).toInt() == place.site && line->data(ProductRole).toInt() == place.product)
                delete list->takeItem(i);
        }
    }
    // The next entry is selected, so that Delete pressed again goes on down the list.
    if (list->count() > 0) {
        // Example: with five lines, removing row 4 leaves four and selects row 3; removing row 1
        // selects the line that moved up to row 1.
        list->setCurrentRow(std::min(row, list->count() - 1));
        // The current line is also selected, because removeSelected reads selectedItems.
        list->currentItem()->setSelected(true);
    }
    // The removed product's flag is now cleared, so the selected site's boxes are set again.
    showSelectedSite();
}

void FetchListEditor::entryTextEdited(QListWidgetItem *item)
{
    const QString imagePath = item->data(ImagePathRole).toString();
    const QString held = item->data(DisplayTextRole).toString();
    // itemChanged fires for any change of the item, not only edits; a text equal to the one shown
    // for the held text means nothing new was typed.
    if (item->text() == entryText(imagePath, held))
        return;
    const QString typed = item->text().trimmed();
    // An emptied text takes the default again.
    const QString text = typed.isEmpty() ? defaultText(imagePath) : typed;
    const QString problem = displayTextProblem(m_state, text);
    // setText and setData below emit itemChanged; the blocker keeps them from re-entering this
    // handler.
    const QSignalBlocker quiet(m_page.List2);
    if (!problem.isEmpty()) {
        item->setText(entryText(imagePath, held));
        showMessage(&m_page, QMessageBox::Warning, QStringLiteral("Entry text"),
                    problem + QStringLiteral("\nThe entry keeps its text."));
        return;
    }
    // The address entry is matched by its path and its old text, and only the first match is
    // renamed.
    for (UnknownSiteEntry &entry : m_state.UnknownSiteEntries) {
        if (entry.ImagePath == imagePath && entry.DisplayText == held) {
            entry.DisplayText = text;
            break;
        }
    }
    item->setData(DisplayTextRole, text);
    item->setText(entryText(imagePath, text));
}

} // namespace stormtap
