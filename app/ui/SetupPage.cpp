/*
 * Builds the Setup page: a table of label and field rows placed in twips inside cfgFrame, the
 * file-naming options, two sliders and the Infinite box, then the extra settings and the save and
 * exit buttons. Each control gets an indexed object name and is stored in the page's arrays by its
 * design index, not by table order. The constructor has to build cfgFrame and optFName[0] and [1]
 * before addMoreSettings runs, because that method places its controls in cfgFrame and groups all
 * three options.
 */
#include "SetupPage.h"

#include "Controls.h"
#include "Look.h"
#include "Twips.h"
#include "config/FirstRunSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

namespace stormtap {

namespace {

// One label with its edit field; index is the slot in both Label3 and txtConfigSetup, positions
// and widths are twips, colour is the label's text colour.
struct FieldRow {
    int index;
    const char *label;
    int labelLeft, labelTop, labelWidth;
    int fieldLeft, fieldTop, fieldWidth;
    QColor colour;
};

// Brown marks the server and account rows, Navy the refresh and loop rows and the extra settings.
const QColor Brown(0xC0, 0x40, 0x00);
const QColor Navy(0x00, 0x00, 0xC0);

// Label3(i) and txtConfigSetup(i), in the order of the design's table.
const FieldRow FieldRows[] = {
    {0, "WWW Server", 120, 240, 1212, 1200, 240, 1932, Brown},
    {5, "Port", 3360, 240, 492, 3720, 240, 492, Brown},
    {1, "Username", 360, 840, 852, 1200, 840, 852, Brown},
    {2, "Password", 2280, 840, 852, 3120, 810, 852, Brown},
    {6, "Image Directory", 120, 1320, 1452, 1560, 1320, 2652, Brown},
    {3, "Refresh Every :", 1800, 2400, 1212, 3000, 2400, 1092, Navy},
    {4, "Loop Count:", 1320, 3240, 972, 2280, 3240, 492, Navy},
};

// A sunken line inside parent; shape picks a horizontal or vertical rule.
QFrame *rule(QWidget *parent, int left, int top, int width, int height, QFrame::Shape shape)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    placeAt(line, left, top, width, height);
    return line;
}

// Every slider shares the left edge 960 and the 3855 by 375 size; only its top, range and steps
// differ. QSlider clamps a start value outside low..high into the range.
QSlider *slider(QWidget *parent, int index, int top, int low, int high, int page, int tick, int start)
{
    auto *control = new QSlider(Qt::Horizontal, parent);
    control->setObjectName(indexedName("sldConfig", index));
    placeAt(control, 960, top, 3855, 375);
    control->setRange(low, high);
    control->setSingleStep(1);
    control->setPageStep(page);
    control->setTickInterval(tick);
    control->setTickPosition(QSlider::TicksBelow);
    control->setValue(start);
    return control;
}

} // namespace

SetupPage::SetupPage(QWidget *parent) : QWidget(parent)
{
    cfgFrame = new QGroupBox(this);
    cfgFrame->setObjectName(QStringLiteral("cfgFrame(0)"));
    placeAt(cfgFrame, 90, 420, 6012, 3612);

    // Rows land by row.index, so the table must name each index 0 to 6 exactly once; the later
    // uses of fields 2, 3 and 4 rely on that.
    for (const FieldRow &row : FieldRows) {
        auto *label = new QLabel(QLatin1String(row.label), cfgFrame);
        label->setObjectName(indexedName("Label3", row.index));
        placeAt(label, row.labelLeft, row.labelTop, row.labelWidth, 252);
        setTextColour(label, row.colour);
        Label3[row.index] = label;

        auto *field = new QLineEdit(cfgFrame);
        field->setObjectName(indexedName("txtConfigSetup", row.index));
        placeAt(field, row.fieldLeft, row.fieldTop, row.fieldWidth, 288);
        txtConfigSetup[row.index] = field;
    }
    // Field 2 is the password row.
    txtConfigSetup[2]->setEchoMode(QLineEdit::Password);
    txtConfigSetup[2]->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
    // The two displays are written by the page only.
    for (int display : {3, 4}) {
        txtConfigSetup[display]->setFocusPolicy(Qt::NoFocus);
        txtConfigSetup[display]->setReadOnly(true);
    }

    frameFileName = new QGroupBox(QStringLiteral("File Names"), cfgFrame);
    frameFileName->setObjectName(QStringLiteral("frameFileName"));
    placeAt(frameFileName, 4440, 192, 1440, 1392);
    setColours(frameFileName, Qt::white, Qt::black);
    const char *namings[] = {"Time Stamp", "Sequential"};
    for (int i = 0; i < 2; ++i) {
        optFName[i] = new QRadioButton(QLatin1String(namings[i]), frameFileName);
        optFName[i]->setObjectName(indexedName("optFName", i));
        placeAt(optFName[i], 120, 240 + 360 * i, 1212, 252);
        setTextColour(optFName[i], QColor(0xFF, 0xFF, 0x00));
    }
    // Sequential is the default choice.
    optFName[1]->setChecked(true);
    lblStart = new QLabel(QStringLiteral("Start With"), frameFileName);
    lblStart->setObjectName(QStringLiteral("lblStart"));
    // The design's 492 twips reach 60 under txtStart, which would cover the end
    // of the caption; it ends where the field begins and wraps to two lines.
    placeAt(lblStart, 276, 888, 708 - 276, 372);
    lblStart->setWordWrap(true);
    lblStart->setFont(smallCaptionFont());
    setTextColour(lblStart, QColor(0x00, 0xC0, 0xC0));
    txtStart = new QLineEdit(QStringLiteral("1"), frameFileName);
    txtStart->setObjectName(QStringLiteral("txtStart"));
    placeAt(txtStart, 708, 924, 372, 288);

    rule(cfgFrame, 0, 1680, 6000, 30, QFrame::HLine)->setObjectName(QStringLiteral("Line1"));
    rule(cfgFrame, 4320, 120, 30, 1560, QFrame::VLine)->setObjectName(QStringLiteral("Line2"));

    // Refresh runs from 3 to 60 with a page step of 5 and a tick every 6; the loop count runs from
    // 1 to 100, paging by 10.
    sldConfig[0] = slider(cfgFrame, 0, 1800, 3, 60, 5, 6, FirstRefreshMinutes);
    sldConfig[1] = slider(cfgFrame, 1, 2760, 1, 100, 10, 5, FirstLoopCount);

    Check1 = new QCheckBox(QStringLiteral("Infinite"), cfgFrame);
    Check1->setObjectName(QStringLiteral("Check1"));
    placeAt(Check1, 3600, 3240, 1332, 252);
    setTextColour(Check1, Navy);

    // Needs cfgFrame and the first two options already built.
    addMoreSettings();
    addSaveAndExit(this, 0, saveButton, exitButton);

    // Tab order follows the screen's reading order (server, port, username, password, directory),
    // not the index order 0, 1, 2, 5, 6 in which the fields would otherwise be reached.
    setTabOrder(txtConfigSetup[0], txtConfigSetup[5]);
    setTabOrder(txtConfigSetup[5], txtConfigSetup[1]);
    setTabOrder(txtConfigSetup[1], txtConfigSetup[2]);
    setTabOrder(txtConfigSetup[2], txtConfigSetup[6]);
}

// The controls beyond the design go where the designed ones leave room: right
// of the refresh display, and right of Exit; none of the design's moves.
void SetupPage::addMoreSettings()
{
    optFName[2] = new QRadioButton(QStringLiteral("Date and time"), cfgFrame);
    optFName[2]->setObjectName(indexedName("optFName", 2));
    optFName[2]->setToolTip(QStringLiteral("Archive: names from the picture's date and time (UTC), "
                                           "e.g. KOKX_20261213_010812.gif; no picture is overwritten"));
    placeAt(optFName[2], 4200, 2220, 1740, 252);
    setTextColour(optFName[2], Navy);
    // The option sits outside the "File Names" frame: one group keeps the three exclusive.
    auto *namings = new QButtonGroup(this);
    // optFName[0] and [1] must be set by now; an empty slot would hand the group a null button.
    for (QRadioButton *option : optFName)
        namings->addButton(option);

    lblKeepDays = new QLabel(QStringLiteral("Days kept"), cfgFrame);
    lblKeepDays->setObjectName(QStringLiteral("lblKeepDays"));
    placeAt(lblKeepDays, 4440, 2508, 804, 252);
    lblKeepDays->setFont(smallCaptionFont());
    setTextColour(lblKeepDays, Navy);
    // Starts at "0", which the tooltip gives as keeping every picture.
    txtKeepDays = new QLineEdit(QStringLiteral("0"), cfgFrame);
    txtKeepDays->setObjectName(QStringLiteral("txtKeepDays"));
    txtKeepDays->setToolTip(QStringLiteral("Date and time names: pictures older than this many days are "
                                           "removed once a round, the newest of each entry never; 0 keeps all"));
    placeAt(txtKeepDays, 5244, 2484, 552, 264);

    // Parented to the page, not cfgFrame, so its twips count from the page's corner and it stands
    // right of Exit.
    chkMoreFormats = new QCheckBox(QStringLiteral("Accept GIF89a and PNG"), this);
    chkMoreFormats->setObjectName(QStringLiteral("chkMoreFormats"));
    chkMoreFormats->setToolTip(QStringLiteral("Store GIF89a and PNG pictures too, each with its own extension"));
    chkMoreFormats->setFont(smallCaptionFont());
    placeAt(chkMoreFormats, 4320, 4140, 1920, 264);
}

} // namespace stormtap
