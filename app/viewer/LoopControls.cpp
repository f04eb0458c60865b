// The loop view's controls: built here, so that LoopView.cpp keeps to what they do.
#include "LoopControls.h"

#include "FrameCanvas.h"
#include "LoopView.h"
#include "ViewerSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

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

void LoopView::buildControls()
{
    m_title = makeLabel(QStringLiteral("loopTitle"), this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_canvas = new FrameCanvas(this);
    // One line for what is shown and what is left out: it never takes room from the picture.
    m_frameLabel = makeLabel(QStringLiteral("frameLabel"), this);
    m_leftOut = makeLabel(QStringLiteral("leftOutLabel"), this);
    m_skipped = makeLabel(QStringLiteral("skippedLabel"), this);
    m_skipped->setStyleSheet(QStringLiteral("color: #b00000"));
    m_skipped->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *overview = makeButton(QStringLiteral("overviewButton"), QStringLiteral("◀ Overview"), this);
    auto *back = makeButton(QStringLiteral("backButton"), QStringLiteral("Previous"), this);
    m_play = makeButton(QStringLiteral("playButton"), QString(), this);
    auto *forward = makeButton(QStringLiteral("forwardButton"), QStringLiteral("Next"), this);
    auto *save = makeButton(QStringLiteral("saveLoopButton"), QStringLiteral("Save loop as GIF…"), this);
    auto *saveFrame = makeButton(QStringLiteral("saveFrameButton"), QStringLiteral("Save frame as PNG…"), this);
    saveFrame->setToolTip(QStringLiteral("The frame in view, as it is drawn at the fitted size"));
    back->setToolTip(QStringLiteral("One frame back (Left)"));
    forward->setToolTip(QStringLiteral("One frame forward (Right)"));
    m_play->setToolTip(QStringLiteral("Play or pause (Space)"));
    overview->setToolTip(QStringLiteral("Back to the overview (Escape)"));
    save->setToolTip(QStringLiteral("An endlessly repeating GIF at the speed and hold that play now"));

    m_speed = new QSlider(Qt::Horizontal, this);
    m_speed->setObjectName(QStringLiteral("speedSlider"));
    m_speed->setFocusPolicy(Qt::NoFocus);
    m_speed->setRange(1, 20);
    m_speed->setMaximumWidth(140);
    m_speed->setToolTip(QStringLiteral("Faster or slower (Up, Down)"));
    m_speedLabel = makeLabel(QStringLiteral("speedLabel"), this);
    m_dwell = new QDoubleSpinBox(this);
    m_dwell->setObjectName(QStringLiteral("dwellBox"));
    m_dwell->setFocusPolicy(Qt::ClickFocus);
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
    m_timeOnFrames = new QCheckBox(QStringLiteral("Time on saved frames"), this);
    m_timeOnFrames->setObjectName(QStringLiteral("timeOnFramesBox"));
    m_timeOnFrames->setFocusPolicy(Qt::NoFocus);

    auto *info = new QHBoxLayout;
    info->addWidget(m_frameLabel);
    info->addSpacing(12);
    info->addWidget(m_leftOut);
    info->addSpacing(12);
    info->addWidget(m_skipped, 1);
    auto *playing = new QHBoxLayout;
    playing->addWidget(overview);
    playing->addSpacing(12);
    playing->addWidget(back);
    playing->addWidget(m_play);
    playing->addWidget(forward);
    playing->addSpacing(12);
    playing->addWidget(new QLabel(QStringLiteral("Speed"), this));
    playing->addWidget(m_speed);
    playing->addWidget(m_speedLabel);
    playing->addSpacing(12);
    playing->addWidget(new QLabel(QStringLiteral("Hold newest"), this));
    playing->addWidget(m_dwell);
    playing->addStretch();
    auto *sharing = new QHBoxLayout;
    sharing->addWidget(new QLabel(QStringLiteral("Loop"), this));
    sharing->addWidget(m_length);
    sharing->addStretch();
    sharing->addWidget(m_timeOnFrames);
    sharing->addWidget(saveFrame);
    sharing->addWidget(save);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_canvas, 1);
    layout->addLayout(info);
    layout->addLayout(playing);
    layout->addLayout(sharing);

    connect(overview, &QPushButton::clicked, this, &LoopView::backRequested);
    connect(back, &QPushButton::clicked, this, [this] { step(-1); });
    connect(forward, &QPushButton::clicked, this, [this] { step(1); });
    connect(m_play, &QPushButton::clicked, this, [this] { setPlaying(!m_playing); });
    connect(save, &QPushButton::clicked, this, &LoopView::onSaveClicked);
    connect(saveFrame, &QPushButton::clicked, this, &LoopView::onSaveFrameClicked);
    connect(m_speed, &QSlider::valueChanged, this, [this](int fps) {
        m_model.setFramesPerSecond(fps);
        updateSpeedLabel();
        viewerSettings().setValue(LoopSettingKeys::Speed, fps);
        if (m_playing && m_current >= 0)
            m_timer.start(frameDelayMs(m_current));
    });
    connect(m_dwell, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        m_model.setDwellMs(int(seconds * 1000 + 0.5));
        viewerSettings().setValue(LoopSettingKeys::Dwell, m_model.dwellMs());
    });
    connect(m_length, &QComboBox::currentIndexChanged, this, [this](int index) {
        const LoopChoice choice = offeredLoopLengths()[size_t(index)].second;
        viewerSettings().setValue(LoopSettingKeys::Length, choice.key());
        m_model.setChoice(choice);
    });
    connect(m_timeOnFrames, &QCheckBox::toggled, this,
            [](bool on) { viewerSettings().setValue(LoopSettingKeys::Time, on); });
}

} // namespace stormtap::viewer
