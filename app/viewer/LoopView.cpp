#include "LoopView.h"

#include "FrameCanvas.h"
#include "LoopExport.h"
#include "LoopGifWriter.h"
#include "ViewerSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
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

// The loop lengths offered, in the order shown.
const std::vector<std::pair<QString, LoopChoice>> &lengths()
{
    static const std::vector<std::pair<QString, LoopChoice>> offered{
        {QStringLiteral("Newest 10 pictures"), {10, -1}},   {QStringLiteral("Newest 30 pictures"), {30, -1}},
        {QStringLiteral("Newest 60 pictures"), {60, -1}},   {QStringLiteral("Newest 120 pictures"), {120, -1}},
        {QStringLiteral("Last 30 minutes"), {30, 30}},      {QStringLiteral("Last hour"), {30, 60}},
        {QStringLiteral("Last 3 hours"), {30, 180}},        {QStringLiteral("Last 6 hours"), {30, 360}},
        {QStringLiteral("All pictures"), {30, 0}},
    };
    return offered;
}

const QString LengthKey = QStringLiteral("loop/length");
const QString SpeedKey = QStringLiteral("loop/framesPerSecond");
const QString DwellKey = QStringLiteral("loop/dwellMs");
const QString TimeKey = QStringLiteral("loop/timeOnSavedFrames");

} // namespace

LoopView::LoopView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loopView"));
    setFocusPolicy(Qt::StrongFocus);
    buildControls();
    // The window may be narrower than all controls side by side: the overview needs less.
    setMinimumSize(320, 240);

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LoopView::advance);
    m_resized.setSingleShot(true);
    m_resized.setInterval(150);
    connect(&m_resized, &QTimer::timeout, this,
            [this] { m_model.setPictureSize(m_canvas->size() * m_canvas->devicePixelRatioF()); });
    connect(m_canvas, &FrameCanvas::drawnSizeChanged, this, [this](QSize size) {
        // The first size is taken at once, so that the pictures start loading.
        if (m_model.frameCount() == 0 && !m_model.isLoading())
            m_model.setPictureSize(size);
        else
            m_resized.start();
    });
    connect(&m_model, &LoopModel::framesReady, this, &LoopView::assemble);

    const QSettings settings = viewerSettings();
    setChoice(LoopChoice::fromKey(settings.value(LengthKey).toString()));
    setFramesPerSecond(settings.value(SpeedKey, 4).toInt());
    setDwellMs(settings.value(DwellKey, 1500).toInt());
    m_timeOnFrames->setChecked(settings.value(TimeKey, true).toBool());

    askSavePath = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Save loop as GIF"), suggested,
                                            QStringLiteral("GIF pictures (*.gif)"));
    };
    updatePlayButton();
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
    for (const auto &[text, choice] : lengths())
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
    connect(m_speed, &QSlider::valueChanged, this, [this](int fps) {
        m_model.setFramesPerSecond(fps);
        updateSpeedLabel();
        viewerSettings().setValue(SpeedKey, fps);
        if (m_playing && m_current >= 0)
            m_timer.start(frameDelayMs(m_current));
    });
    connect(m_dwell, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        m_model.setDwellMs(int(seconds * 1000 + 0.5));
        viewerSettings().setValue(DwellKey, m_model.dwellMs());
    });
    connect(m_length, &QComboBox::currentIndexChanged, this, [this](int index) {
        const LoopChoice choice = lengths()[size_t(index)].second;
        viewerSettings().setValue(LengthKey, choice.key());
        m_model.setChoice(choice);
    });
    connect(m_timeOnFrames, &QCheckBox::toggled, this,
            [](bool on) { viewerSettings().setValue(TimeKey, on); });
}

int LoopView::framesPerSecond() const { return m_speed->value(); }

void LoopView::setFramesPerSecond(int fps)
{
    m_speed->setValue(fps);
    m_model.setFramesPerSecond(m_speed->value());
    updateSpeedLabel();
}

void LoopView::updateSpeedLabel()
{
    const int fps = m_speed->value();
    m_speedLabel->setText(fps == 1 ? QStringLiteral("1 frame/s") : QStringLiteral("%1 frames/s").arg(fps));
}

void LoopView::setDwellMs(int ms)
{
    m_dwell->setValue(ms / 1000.0);
    m_model.setDwellMs(ms);
}

void LoopView::setChoice(const LoopChoice &choice)
{
    const int index = m_length->findData(choice.key());
    m_length->setCurrentIndex(index >= 0 ? index : 1);
    m_model.setChoice(lengths()[size_t(m_length->currentIndex())].second);
}

void LoopView::showEntry(const CollectionEntry &entry, const std::vector<ImageFile> &files)
{
    clearEntry();
    m_entry = entry;
    m_title->setText(entry.displayText);
    m_canvas->fit();
    setPlaying(true);
    updateFiles(files);
}

void LoopView::clearEntry()
{
    setPlaying(false);
    m_model.clear();
    m_current = -1;
    m_shownPath.clear();
    m_shownWasNewest = false;
    m_canvas->clearFrame();
    m_entry = {};
}

void LoopView::updateFiles(const std::vector<ImageFile> &files)
{
    m_model.setFiles(files);
    if (m_model.isLoading() && m_current < 0)
        m_frameLabel->setText(files.size() == 1 ? QStringLiteral("Loading the picture…")
                                                : QStringLiteral("Loading the pictures…"));
}

void LoopView::assemble()
{
    const QStringList skipped = m_model.skipped();
    m_skipped->setText(skipped.isEmpty() ? QString() : QStringLiteral("Skipped: ") + skipped.join(QStringLiteral(", ")));
    m_skipped->setToolTip(m_skipped->text());
    m_skipped->setVisible(!skipped.isEmpty());
    const int leftOut = m_model.leftOut();
    if (leftOut == 0)
        m_leftOut->clear();
    else if (m_model.choice().bySpan())
        m_leftOut->setText(QStringLiteral("%1 older %2 left out.")
                               .arg(leftOut)
                               .arg(leftOut == 1 ? QStringLiteral("picture") : QStringLiteral("pictures")));
    else
        m_leftOut->setText(QStringLiteral("The newest %1 of %2 pictures: the older ones are left out.")
                               .arg(frameCount())
                               .arg(m_model.fileCount()));
    m_leftOut->setVisible(leftOut > 0);

    // Keep the frame in view; a new picture shows at once when the loop was at its end.
    int index = frameCount() - 1;
    if (!m_shownWasNewest) {
        for (int i = 0; i < frameCount(); ++i) {
            if (frameFile(i).path == m_shownPath)
                index = i;
        }
    }
    const bool first = m_shownPath.isEmpty();
    m_current = -1;
    if (frameCount() == 0) {
        m_timer.stop();
        m_shownPath.clear();
        m_frameLabel->setText(m_model.fileCount() == 0 ? QStringLiteral("No picture yet")
                                                       : QStringLiteral("No picture of this entry can be shown"));
        m_canvas->clearFrame();
    } else {
        show(m_playing && first ? 0 : index);
    }
    emit framesReady();
}

void LoopView::show(int index)
{
    m_current = index;
    m_shownPath = frameFile(index).path;
    m_shownWasNewest = index == frameCount() - 1;
    m_canvas->setFrame(m_model.frameImage(index));
    const ImageFile &file = frameFile(index);
    m_frameLabel->setText(QStringLiteral("Frame %1 of %2  ·  stored %3  ·  %4")
                              .arg(index + 1)
                              .arg(frameCount())
                              .arg(QLocale().toString(file.written, QLocale::ShortFormat), file.name));
    if (m_playing)
        m_timer.start(frameDelayMs(index));
    emit frameShown(index);
}

void LoopView::advance()
{
    if (frameCount() > 0)
        show((m_current + 1) % frameCount());
}

void LoopView::setPlaying(bool playing)
{
    m_playing = playing;
    updatePlayButton();
    if (!playing)
        m_timer.stop();
    else if (m_current >= 0)
        m_timer.start(frameDelayMs(m_current));
}

void LoopView::step(int by)
{
    setPlaying(false);
    if (frameCount() > 0)
        show(((m_current + by) % frameCount() + frameCount()) % frameCount());
}

void LoopView::updatePlayButton() { m_play->setText(m_playing ? QStringLiteral("Pause") : QStringLiteral("Play")); }

bool LoopView::saveLoop(const QString &path)
{
    std::vector<LoopFrame> frames;
    for (int i = 0; i < frameCount(); ++i) {
        const QImage &image = m_model.frameImage(i);
        frames.push_back({m_timeOnFrames->isChecked() ? withTimeLabel(image, frameFile(i).written) : image,
                          frameDelayMs(i)});
    }
    QString error;
    if (!saveLoopGif(path, frames, &error)) {
        emit message(error);
        return false;
    }
    emit message(QStringLiteral("Saved the loop (%1 %2) to %3")
                     .arg(frameCount())
                     .arg(frameCount() == 1 ? QStringLiteral("frame") : QStringLiteral("frames"),
                          QDir::toNativeSeparators(path)));
    return true;
}

void LoopView::onSaveClicked()
{
    if (frameCount() == 0) {
        emit message(QStringLiteral("The loop has no picture to save."));
        return;
    }
    const QString suggested = QDir::home().filePath(m_entry.prefix + QStringLiteral("-loop.gif"));
    const QString path = askSavePath(this, suggested);
    if (!path.isEmpty())
        saveLoop(path);
}

void LoopView::keyPressEvent(QKeyEvent *event)
{
    const QPointF pointer = m_canvas->mapFromGlobal(QCursor::pos());
    const QPointF about = m_canvas->rect().contains(pointer.toPoint()) ? pointer : QPointF(m_canvas->rect().center());
    switch (event->key()) {
    case Qt::Key_Space: setPlaying(!m_playing); return;
    case Qt::Key_Left: step(-1); return;
    case Qt::Key_Right: step(1); return;
    case Qt::Key_Up: setFramesPerSecond(framesPerSecond() + 1); return;
    case Qt::Key_Down: setFramesPerSecond(framesPerSecond() - 1); return;
    case Qt::Key_Plus:
    case Qt::Key_Equal: m_canvas->zoomBy(1.25, about); return;
    case Qt::Key_Minus: m_canvas->zoomBy(1 / 1.25, about); return;
    case Qt::Key_0: m_canvas->fit(); return;
    case Qt::Key_Escape: emit backRequested(); return;
    default: QWidget::keyPressEvent(event);
    }
}

} // namespace stormtap::viewer
