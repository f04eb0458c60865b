#include "RetrievalScreen.h"

#include "Look.h"
#include "MessageBox.h"
#include "Twips.h"
#include "retrieval/RetrievalWords.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace stormtap {

namespace {

// Lines as wide as the box at most, so that the view shortens a longer one
// (by its elide mode) instead of running it past the edge.
class LinesThatFit : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            size.setWidth(std::min(size.width(), view->viewport()->width()));
        return size;
    }
};

QLabel *label(QWidget *parent, const QString &name, const char *caption, int left, int top, int width, int height)
{
    auto *control = new QLabel(QLatin1String(caption), parent);
    control->setObjectName(name);
    placeAt(control, left, top, width, height);
    // The stand-in font runs a little wider than the design's; the gap before
    // the next control leaves room for that.
    control->resize(qMax(control->width(), control->sizeHint().width()), control->height());
    return control;
}

// A display field: shows values, takes no focus.
QLineEdit *display(QWidget *parent, const QString &name, int left, int top, int width)
{
    auto *control = new QLineEdit(parent);
    control->setObjectName(name);
    placeAt(control, left, top, width, 288);
    control->setFocusPolicy(Qt::NoFocus);
    control->setReadOnly(true);
    return control;
}

} // namespace

RetrievalScreen::RetrievalScreen(QWidget *parent) : QGroupBox(QStringLiteral("Retrieval"), parent)
{
    setObjectName(QStringLiteral("frame(1)"));
    setAutoFillBackground(true);

    lblTime[0] = label(this, QStringLiteral("lblTime(0)"), "Last Check", 720, 396, 792, 192);
    RtrvTime[0] = display(this, QStringLiteral("RtrvTime(0)"), 1560, 360, 1692);
    lblTime[1] = label(this, QStringLiteral("lblTime(1)"), "Next", 3444, 396, 324, 192);
    RtrvTime[1] = display(this, QStringLiteral("RtrvTime(1)"), 3840, 360, 1692);

    lblDL = label(this, QStringLiteral("lblDL"), "DOWNLOADING", 2004, 744, 2364, 348);
    lblDL->setAlignment(Qt::AlignCenter);
    lblDL->setFont(designFont(QStringLiteral("MS Sans Serif"), 13.5, false, true));
    setTextColour(lblDL, QColor(0x00, 0x00, 0xFF));
    lblDL->hide();

    List3 = new QListWidget(this);
    List3->setObjectName(QStringLiteral("List3"));
    placeAt(List3, 360, 1200, 5655, 2040);
    List3->setFont(designFont(QStringLiteral("Courier New"), 7.5));
    // A line longer than the box is shortened in its middle, so that the entry
    // and the end of the line (a file name) both stay in view; the whole line
    // is its tooltip.
    List3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List3->setTextElideMode(Qt::ElideMiddle);
    List3->setItemDelegate(new LinesThatFit(List3));

    Label6 = label(this, QStringLiteral("Label6(0)"), "Loop", 2064, 3504, 384, 240);
    Text4[0] = display(this, QStringLiteral("Text4(0)"), 2520, 3480, 372);
    Label5 = label(this, QStringLiteral("Label5(1)"), "of", 3000, 3504, 132, 252);
    Text4[1] = display(this, QStringLiteral("Text4(1)"), 3240, 3480, 372);

    lblPB = label(this, QStringLiteral("lblPB"), "Status:", 480, 3990, 750, 300);
    lblPB->setFont(designFont(QStringLiteral("MS Sans Serif"), 12));
    setTextColour(lblPB, QColor(0x40, 0x00, 0x00));

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    placeAt(ProgressBar, 1335, 4005, 3975, 255);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    cmdRtrvStop = new QPushButton(this);
    cmdRtrvStop->setObjectName(QStringLiteral("cmdRtrvStop"));
    placeAt(cmdRtrvStop, 5640, 3840, 540, 540);
    cmdRtrvStop->setIcon(QIcon(QStringLiteral(":/pictures/stop.svg")));
    cmdRtrvStop->setIconSize(QSize(32, 32));
    cmdRtrvStop->setFlat(true);
    cmdRtrvStop->setAutoDefault(true); // Return and Enter press it, as Space does
    cmdRtrvStop->setToolTip(QStringLiteral("STOP"));
}

void RetrievalScreen::tell(const RetrievalEvent &event)
{
    std::visit(Overloaded{
                   [this](const news::RunStarted &started) {
                       clearStatusLines();
                       ProgressBar->setValue(0); // nothing of an earlier run's last transfer shows
                       Text4[1]->setText(roundsText(started.loopCount));
                   },
                   [this](const news::CollectionBusy &busy) {
                       hide();
                       showMessage(window(), QMessageBox::Warning, QStringLiteral("Stormtap"),
                                   collectionBusyText(busy.directory, busy.holder));
                   },
                   [this](const news::RoundStarted &round) {
                       RtrvTime[0]->setText(displayDateTime(round.at));
                       RtrvTime[1]->setText(round.nextAt.isValid() ? displayDateTime(round.nextAt) : QString());
                       Text4[0]->setText(QString::number(round.number));
                   },
                   [this](const news::EntryStarted &started) {
                       if (started.announced)
                           setStatusLine(started.entry - 1, gettingLine(started));
                   },
                   [this](const news::Progress &progress) { ProgressBar->setValue(progress.percent); },
                   [this](const news::Downloading &downloading) { lblDL->setVisible(downloading.active); },
                   [this](const news::NewImage &) { emit newImageArrived(); },
                   [this](const news::AlertStarted &) { emit alertStarted(); },
                   [this](const news::AccessDenied &) {
                       showMessage(window(), QMessageBox::Warning, QStringLiteral("Access Denied"),
                                   QStringLiteral("Username / Password Invalid"));
                   },
                   [this](const news::EntryEnded &ended) {
                       if (ended.outcome.kind != FetchOutcome::Stopped) // a stopped fetch's line stays
                           setStatusLine(ended.entry - 1, entryLine(ended));
                   },
                   // One line below the entries' lines, the last cleanup's.
                   [this](const news::ArchivePruned &pruned) {
                       if (!m_pruneNotice) {
                           m_pruneNotice = new QListWidgetItem(List3);
                           ++m_notices;
                       }
                       m_pruneNotice->setText(prunedText(pruned));
                       m_pruneNotice->setToolTip(m_pruneNotice->text());
                   },
                   // Below the entries' lines, where no entry's line replaces it.
                   [this](const news::ServerDistrusted &distrusted) {
                       List3->addItem(distrustedServerText(distrusted.origin));
                       ++m_notices;
                   },
                   // Two seconds after the last round; STOP's handler hides it itself.
                   [this](const news::RunEnded &ended) {
                       if (ended.allRounds)
                           hide();
                   },
                   [](const auto &) {},
               },
               event);
}

// Entries fetched side by side fill their lines out of order: a line is made
// room for first, the others left as they are.
void RetrievalScreen::setStatusLine(int row, const QString &text)
{
    if (List3->count() - m_notices > row)
        delete List3->takeItem(row);
    auto *line = new QListWidgetItem(text);
    line->setToolTip(text);
    List3->insertItem(row, line);
}

void RetrievalScreen::clearStatusLines()
{
    List3->clear();
    m_notices = 0;
    m_pruneNotice = nullptr;
}

} // namespace stormtap
