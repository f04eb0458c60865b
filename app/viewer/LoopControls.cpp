/*
 * Builds the strip of controls under a loop: a timeline row, a row for playing and pace, and a row
 * for loop length and saving. Each control passes its change on as one of the widget's signals and
 * does not act on it. The setters let the loop view show its own state. The timeline setters block
 * the slider's signals, so showing a frame is not echoed back as frameChosen.
 */
#include "LoopControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace stormtap::viewer {

namespace {

QPushButton *makeButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // The loop's own keys (Space, arrows) must not press whichever button has focus.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel *makeLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // The label neither selects text nor takes focus when it is clicked.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

QCheckBox *makeCheckBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

// The rows of the length box are added in this order, and both setChoice and the
// currentIndexChanged handler index this list by row, so the two must stay in step. Span entries
// carry a count of 30, which selectLoop ignores for a span, so their keys differ only in the span.
// "All pictures" is span 0: there is no time limit, but there are still at most MostFrames
// pictures.
const std::vector<std::pair<QString, LoopChoice>> &offeredLoopLengths()
{
    static const std::vector<std::pair<QString, LoopChoice>> offered{
        {QStringLiteral("Newest 10 pictures"), {10, -1}}, {QStringLiteral("Newest 30 pictures"), {30, -1}},
        {QStringLiteral("Newest 60 pictures"), {60, -1}}, {QStringLiteral("Newest 120 pictures"), {120, -1}},
        {QStringLiteral("Last 30 minutes"), {30, 30}},    {QStringLiteral("Last hour"), {30, 60}},
        {QStringLiteral("Last 3 hours"), {30, 180}},      {QStringLiteral("Last 6 hours"), {30, 360}},
        {QStringLiteral("All pictures"), {30, 0}},
    };
    return offered;
}

LoopControls::LoopControls(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loopControls"));

    m_timeline = new QSlider(Qt::Horizontal, this);
    m_timeline->setObjectName(QStringLiteral("timelineSlider"));
    m_timeline->setFocusPolicy(Qt::NoFocus);
    // The slider stays empty until setFrameCount gives the number of frames.
    m_timeline->setRange(0, 0);
    // Page Up, Page Down or a click on the groove moves ten frames.
    m_timeline->setPageStep(10);
    m_timeline->setToolTip(QStringLiteral("Drag through the frames (Home, End, Left, Right)"));
    m_timelineLabel = makeLabel(QStringLiteral("timelineLabel"), this);

    auto *overview = makeButton(QStringLiteral("overviewButton"), QStringLiteral("◀ Overview"), this);
    auto *back = makeButton(QStringLiteral("backButton"), QStringLiteral("Previous"), this);
    m_play = makeButton(QStringLiteral("playButton"), QString(), this);
    auto *forward = makeButton(QStringLiteral("forwardButton"), QStringLiteral("Next"), this);
    auto *fullScreen = makeButton(QStringLiteral("fullScreenButton"), QStringLiteral("Full screen"), this);
    auto *save = makeButton(QStringLiteral("saveLoopButton"), QStringLiteral("Save loop as GIF…"), this);
    auto *saveFrame = makeButton(QStringLiteral("saveFrameButton"), QStringLiteral("Save frame as PNG…"), this);
    saveFrame->setToolTip(QStringLiteral("The frame in view at the picture's own size"));
    back->setToolTip(QStringLiteral("One frame back (Left)"));
    forward->setToolTip(QStringLiteral("One frame forward (Right)"));
    m_play->setToolTip(QStringLiteral("Play or pause (Space)"));
    overview->setToolTip(QStringLiteral("Back to the overview (Escape)"));
    fullScreen->setToolTip(QStringLiteral("The loop alone on the screen (F11; Escape leaves)"));
    save->setToolTip(QStringLiteral("An endlessly repeating GIF of the pictures' own size and colours, at the speed "
                                    "and hold that play now"));

    m_rock = makeCheckBox(QStringLiteral("rockBox"), QStringLiteral("Rock"), this);
    m_rock->setToolTip(QStringLiteral("Play forward to the newest, then backward to the oldest"));
    m_speed = new QSlider(Qt::Horizontal, this);
    m_speed->setObjectName(QStringLiteral("speedSlider"));
    m_speed->setFocusPolicy(Qt::NoFocus);
    // This is the same range LoopModel::setFramesPerSecond bounds its value to.
    m_speed->setRange(1, 20);
    m_speed->setMaximumWidth(140);
    m_speed->setToolTip(QStringLiteral("Faster or slower (Up, Down)"));
    m_speedLabel = makeLabel(QStringLiteral("speedLabel"), this);
    m_dwell = new QDoubleSpinBox(this);
    m_dwell->setObjectName(QStringLiteral("dwellBox"));
    m_dwell->setFocusPolicy(Qt::ClickFocus);
    // The box offers 0 to 30 seconds in half-second steps. The model accepts up to 60 seconds, so
    // the box is the tighter limit.
    m_dwell->setRange(0, 30);
    m_dwell->setSingleStep(0.5);
    m_dwell->setDecimals(1);
    m_dwell->setSuffix(QStringLiteral(" s"));
    m_dwell->setToolTip(QStringLiteral("How long the newest picture stays before the loop starts again"));
    m_length = new QComboBox(this);
    m_length->setObjectName(QStringLiteral("loopLengthBox"));
    m_length->setFocusPolicy(Qt::NoFocus);
    for (const auto &[text, choice] : offeredLoopLengths())
        m_length->addItem(text, choice.key());
    m_timeOnFrames = makeCheckBox(QStringLiteral("timeOnFramesBox"), QStringLiteral("Time on saved frames"), this);

    auto *timeline = new QHBoxLayout;
    timeline->setContentsMargins(0, 0, 0, 0);
    timeline->addWidget(m_timeline, 1);
    timeline->addWidget(m_timelineLabel);

    m_playingRow = new QWidget(this);
    auto *playing = new QHBoxLayout(m_playingRow);
    playing->setContentsMargins(0, 0, 0, 0);
    playing->addWidget(overview);
    playing->addSpacing(12);
    playing->addWidget(back);
    playing->addWidget(m_play);
    playing->addWidget(forward);
    playing->addWidget(m_rock);
    playing->addSpacing(12);
    playing->addWidget(new QLabel(QStringLiteral("Speed"), this));
    playing->addWidget(m_speed);
    playing->addWidget(m_speedLabel);
    playing->addSpacing(12);
    playing->addWidget(new QLabel(QStringLiteral("Hold newest"), this));
    playing->addWidget(m_dwell);
    playing->addStretch();
    playing->addWidget(fullScreen);

    m_sharingRow = new QWidget(this);
    auto *sharing = new QHBoxLayout(m_sharingRow);
    sharing->setContentsMargins(0, 0, 0, 0);
    sharing->addWidget(new QLabel(QStringLiteral("Loop"), this));
    sharing->addWidget(m_length);
    sharing->addStretch();
    sharing->addWidget(m_timeOnFrames);
    sharing->addWidget(saveFrame);
    sharing->addWidget(save);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(timeline);
    layout->addWidget(m_playingRow);
    layout->addWidget(m_sharingRow);

    connect(overview, &QPushButton::clicked, this, &LoopControls::overviewRequested);
    connect(back, &QPushButton::clicked, this, [this] { emit stepRequested(-1); });
    connect(forward, &QPushButton::clicked, this, [this] { emit stepRequested(1); });
    connect(m_play, &QPushButton::clicked, this, &LoopControls::playToggled);
    connect(fullScreen, &QPushButton::clicked, this, &LoopControls::fullScreenRequested);
    connect(save, &QPushButton::clicked, this, &LoopControls::saveLoopRequested);
    connect(saveFrame, &QPushButton::clicked, this, &LoopControls::saveFrameRequested);
    connect(m_timeline, &QSlider::valueChanged, this, &LoopControls::frameChosen);
    connect(m_rock, &QCheckBox::toggled, this, &LoopControls::rockChanged);
    connect(m_timeOnFrames, &QCheckBox::toggled, this, &LoopControls::timeOnFramesChanged);
    // The label follows both a drag and a value set through setFramesPerSecond.
    connect(m_speed, &QSlider::valueChanged, this, [this](int fps) {
        updateSpeedLabel();
        emit framesPerSecondChanged(fps);
    });
    connect(m_dwell, &QDoubleSpinBox::valueChanged, this,
            [this](double seconds) { emit dwellChanged(int(seconds * 1000 + 0.5)); });
    connect(m_length, &QComboBox::currentIndexChanged, this,
            [this](int index) { emit choiceChanged(offeredLoopLengths()[size_t(index)].second); });
    // The button first reads Pause, until the loop view sets the state.
    setPlaying(true);
}

void LoopControls::setPlaying(bool playing)
{
    // The button names the action it offers, so while playing it reads Pause.
    m_play->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

int LoopControls::framesPerSecond() const { return m_speed->value(); }

void LoopControls::setFramesPerSecond(int fps)
{
    // Because no signals are blocked here, a new value also emits framesPerSecondChanged. The
    // slider emits nothing when the value is unchanged, so the explicit label update covers that
    // case, for instance the first call while the label is still empty.
    m_speed->setValue(fps);
    updateSpeedLabel();
}

void LoopControls::updateSpeedLabel()
{
    const int fps = m_speed->value();
    m_speedLabel->setText(fps == 1 ? QStringLiteral("1 frame/s") : QStringLiteral("%1 frames/s").arg(fps));
}

// Milliseconds become seconds, so 1500 shows as 1.5. The box rounds to one decimal, so 1234 ms is
// kept as 1.2 s. A value that differs from the box's current one is emitted back as dwellChanged.
void LoopControls::setDwellMs(int ms) { m_dwell->setValue(ms / 1000.0); }

LoopChoice LoopControls::setChoice(const LoopChoice &choice)
{
    // A choice that is not offered, such as count:45, falls to row 1, "Newest 30 pictures". The
    // choice that is returned is the one shown, so the caller can keep that one. A change of row
    // also emits choiceChanged.
    const int index = m_length->findData(choice.key());
    m_length->setCurrentIndex(index >= 0 ? index : 1);
    return offeredLoopLengths()[size_t(m_length->currentIndex())].second;
}

bool LoopControls::timeOnFrames() const { return m_timeOnFrames->isChecked(); }
void LoopControls::setTimeOnFrames(bool on) { m_timeOnFrames->setChecked(on); }
bool LoopControls::rock() const { return m_rock->isChecked(); }
void LoopControls::setRock(bool on) { m_rock->setChecked(on); }

void LoopControls::setFrameCount(int count)
{
    // Signals are blocked, so a value clamped by the new range is not sent as frameChosen. A count
    // of 0 or 1 gives the range 0 to 0 and a disabled slider.
    const QSignalBlocker quiet(m_timeline);
    m_timeline->setRange(0, qMax(0, count - 1));
    m_timeline->setEnabled(count > 1);
    if (count == 0)
        m_timelineLabel->clear();
}

void LoopControls::setCurrentFrame(int index, const QString &time)
{
    // Signals are blocked, so the frame the playing loop reached is not taken for a user's choice.
    const QSignalBlocker quiet(m_timeline);
    m_timeline->setValue(index);
    m_timelineLabel->setText(time);
}

void LoopControls::setTimelineOnly(bool only)
{
    // The timeline is a layout in the widget itself, not one of these rows, so it stays visible.
    m_playingRow->setVisible(!only);
    m_sharingRow->setVisible(!only);
}

} // namespace stormtap::viewer
