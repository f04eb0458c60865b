/*
 * Shows one entry's pictures as a playing loop and saves the loop or a single frame. The loop
 * model decodes the files and emits framesReady; assemble() then fills the labels and picks the
 * frame to keep in view. show() draws a frame and, while playing, restarts the single-shot timer
 * with that frame's delay, and the timeout calls advance(), which asks nextFrame for the next
 * index. Controls and keys all go through setPlaying, step, goTo and the setters, and the value
 * handlers also write the settings. m_current is -1 whenever no frame is shown, and m_shownPath
 * with m_shownWasNewest lets assemble() find the same picture again.
 */
#include "LoopView.h"

#include "FrameCanvas.h"
#include "LoopControls.h"
#include "LoopExport.h"
#include "LoopGifWriter.h"
#include "LoopPlayback.h"
#include "ViewerSettings.h"
#include "files/SafeWrite.h"

#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace stormtap::viewer {

namespace {

QLabel *makeLabel(const QString &name, QWidget *parent)
{
    // Text interaction is off, so clicks and keys on the labels are not taken as text selection.
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

LoopView::LoopView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loopView"));
    setFocusPolicy(Qt::StrongFocus);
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
    // Ignored width lets a long list of skipped names be cut off instead of widening the window;
    // the full list stays in the tooltip.
    m_skipped->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_controls = new LoopControls(this);

    m_infoRow = new QWidget(this);
    auto *info = new QHBoxLayout(m_infoRow);
    info->setContentsMargins(0, 0, 0, 0);
    info->addWidget(m_frameLabel);
    info->addSpacing(12);
    info->addWidget(m_leftOut);
    info->addSpacing(12);
    // Stretch 1 gives the skipped label whatever the row has left after the frame and left-out
    // texts.
    info->addWidget(m_skipped, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    // Only the canvas stretches, so spare height goes to the picture.
    layout->addWidget(m_canvas, 1);
    layout->addWidget(m_infoRow);
    layout->addWidget(m_controls);
    // The window may be narrower than all controls side by side: the overview needs less.
    setMinimumSize(320, 240);

    // Single shot: show() starts it again for each frame with that frame's own delay, so the
    // newest frame can be held longer.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LoopView::advance);
    m_resized.setSingleShot(true);
    // Each new canvas size restarts this 150 ms wait, so the model gets only the size reached once
    // resizing has paused.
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
    // Each finished decode of the file list rebuilds the view through assemble().
    connect(&m_model, &LoopModel::framesReady, this, &LoopView::assemble);

    // When a setting is missing, the defaults are 4 frames per second, a 1500 ms dwell, time on
    // frames and no rocking.
    const QSettings settings = viewerSettings();
    setChoice(LoopChoice::fromKey(settings.value(LoopSettingKeys::Length).toString()));
    setFramesPerSecond(settings.value(LoopSettingKeys::Speed, 4).toInt());
    setDwellMs(settings.value(LoopSettingKeys::Dwell, 1500).toInt());
    m_controls->setTimeOnFrames(settings.value(LoopSettingKeys::Time, true).toBool());
    m_controls->setRock(settings.value(LoopSettingKeys::Rock, false).toBool());
    // Connected only after the saved values are applied, so that nothing the controls emit while
    // they are set here reaches a handler that writes settings back.
    connectControls();

    // An empty path from either dialog means it was cancelled, and the callers then save nothing.
    askSavePath = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Save loop as GIF"), suggested,
                                            QStringLiteral("GIF pictures (*.gif)"));
    };
    askFramePath = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Save frame as PNG"), suggested,
                                            QStringLiteral("PNG pictures (*.png)"));
    };
}

void LoopView::connectControls()
{
    connect(m_controls, &LoopControls::overviewRequested, this, &LoopView::backRequested);
    connect(m_controls, &LoopControls::stepRequested, this, &LoopView::step);
    connect(m_controls, &LoopControls::playToggled, this, [this] { setPlaying(!m_playing); });
    connect(m_controls, &LoopControls::frameChosen, this, &LoopView::goTo);
    connect(m_controls, &LoopControls::fullScreenRequested, this, [this] { setFullScreen(!m_fullScreen); });
    connect(m_controls, &LoopControls::saveLoopRequested, this, &LoopView::onSaveClicked);
    connect(m_controls, &LoopControls::saveFrameRequested, this, &LoopView::onSaveFrameClicked);
    connect(m_controls, &LoopControls::framesPerSecondChanged, this, [this](int fps) {
        m_model.setFramesPerSecond(fps);
        viewerSettings().setValue(LoopSettingKeys::Speed, fps);
        // The waiting timer restarts with the new delay, so a speed change is felt at once instead
        // of after the old delay runs out.
        if (m_playing && m_current >= 0)
            m_timer.start(frameDelayMs(m_current));
    });
    connect(m_controls, &LoopControls::dwellChanged, this, [this](int ms) {
        m_model.setDwellMs(ms);
        // It stores what the model kept, which can differ from the value that was asked for.
        viewerSettings().setValue(LoopSettingKeys::Dwell, m_model.dwellMs());
    });
    connect(m_controls, &LoopControls::choiceChanged, this, [this](const LoopChoice &choice) {
        viewerSettings().setValue(LoopSettingKeys::Length, choice.key());
        m_model.setChoice(choice);
    });
    connect(m_controls, &LoopControls::timeOnFramesChanged, this,
            [](bool on) { viewerSettings().setValue(LoopSettingKeys::Time, on); });
    connect(m_controls, &LoopControls::rockChanged, this, [this](bool on) {
        viewerSettings().setValue(LoopSettingKeys::Rock, on);
        // Rocking starts forward again; without rocking, nextFrame ignores the direction and
        // returns 1.
        m_direction = 1;
    });
}

int LoopView::framesPerSecond() const { return m_controls->framesPerSecond(); }

void LoopView::setFramesPerSecond(int fps)
{
    m_controls->setFramesPerSecond(fps);
    // The model gets the controls' value back rather than fps, so both agree however the controls
    // treat the number.
    m_model.setFramesPerSecond(m_controls->framesPerSecond());
}

void LoopView::setDwellMs(int ms)
{
    m_controls->setDwellMs(ms);
    m_model.setDwellMs(ms);
}

// The choice the controls take on is the one passed to the model.
void LoopView::setChoice(const LoopChoice &choice) { m_model.setChoice(m_controls->setChoice(choice)); }

void LoopView::setTimeZone(TimeZoneChoice zone)
{
    m_zone = zone;
    // The label is redrawn so that the frame's time shows in the new zone.
    if (m_current >= 0 && m_current < frameCount())
        show(m_current);
}

void LoopView::showEntry(const CollectionEntry &entry, const std::vector<ImageFile> &files)
{
    // After the clear, m_shownPath is empty and m_current is -1. The first assemble() therefore
    // counts as the first one, and setPlaying(true) cannot start the timer before any frame
    // exists.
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
    m_direction = 1;
    m_shownPath.clear();
    m_shownWasNewest = false;
    m_canvas->clearFrame();
    m_frameLabel->clear();
    m_controls->setFrameCount(0);
    m_leftOut->hide();
    m_skipped->hide();
    m_entry = {};
}

void LoopView::updateFiles(const std::vector<ImageFile> &files)
{
    // Until the first frames are there (the canvas may not have its size yet).
    if (m_current < 0 && !files.empty())
        m_frameLabel->setText(files.size() == 1 ? QStringLiteral("Loading the picture…")
                                                : QStringLiteral("Loading the pictures…"));
    m_model.setFiles(files);
}

void LoopView::assemble()
{
    const QStringList skipped = m_model.skipped();
    m_skipped->setText(skipped.isEmpty() ? QString()
                                         : QStringLiteral("Skipped: ") + skipped.join(QStringLiteral(", ")));
    m_skipped->setToolTip(m_skipped->text());
    m_skipped->setVisible(!skipped.isEmpty());
    const int leftOut = m_model.leftOut();
    // For example, 3 left out gives "3 older pictures left out." when the loop is chosen by span,
    // and "The newest 10 of 13 pictures…" otherwise.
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
    // The label stays hidden in full screen even though its row is hidden anyway, so it does not
    // come back wrongly when the row shows again.
    m_leftOut->setVisible(leftOut > 0 && !m_fullScreen);

    // Keep the frame in view; a new picture shows at once when the loop was at its end.
    int index = frameCount() - 1;
    // The newest picture stays the target when it was in view, so a new arrival is shown at once.
    // Otherwise the same path is looked up, and it falls back to the newest if that path is gone.
    // For example, at frame 2 of 5, when the oldest file is dropped and a new one is added, the
    // view stays on the same picture, now at index 1.
    if (!m_shownWasNewest) {
        for (int i = 0; i < frameCount(); ++i) {
            if (frameFile(i).path == m_shownPath)
                index = i;
        }
    }
    const bool first = m_shownPath.isEmpty();
    // Reset before the frame count changes: if no frame is left, -1 tells setTimeZone, setPlaying
    // and the save actions that nothing is in view.
    m_current = -1;
    m_controls->setFrameCount(frameCount());
    if (frameCount() == 0) {
        m_timer.stop();
        m_shownPath.clear();
        m_frameLabel->setText(m_model.fileCount() == 0 ? QStringLiteral("No picture yet")
                                                       : QStringLiteral("No picture of this entry can be shown"));
        m_canvas->clearFrame();
    } else {
        // The first frames of a playing entry start at the oldest; later rebuilds keep their
        // place.
        show(m_playing && first ? 0 : index);
    }
    emit framesReady();
}

void LoopView::show(int index)
{
    m_current = index;
    const ImageFile &file = frameFile(index);
    m_shownPath = file.path;
    // Recorded for the next assemble(), which then jumps to whatever becomes the newest.
    m_shownWasNewest = index == frameCount() - 1;
    m_canvas->setFrame(m_model.frameImage(index));
    const QString time = timeText(file.time(), m_zone);
    // The frame number is 1-based, for example "Frame 3 of 10" for index 2.
    m_frameLabel->setText(
        QStringLiteral("Frame %1 of %2  ·  %3  ·  %4").arg(index + 1).arg(frameCount()).arg(time, file.name));
    m_controls->setCurrentFrame(index, time);
    if (m_playing)
        m_timer.start(frameDelayMs(index));
    emit frameShown(index);
}

void LoopView::advance()
{
    if (frameCount() == 0)
        return;
    // For example, when rocking with 4 frames, frame 3 going forward gives 3 + 1 = 4, which is
    // past the end, so the loop turns and shows frame 2 with direction -1.
    const PlayStep next = nextFrame(m_current, frameCount(), m_direction, m_controls->rock());
    m_direction = next.direction;
    show(next.index);
}

void LoopView::setPlaying(bool playing)
{
    m_playing = playing;
    m_controls->setPlaying(playing);
    if (!playing)
        m_timer.stop();
    else if (m_current >= 0)
        m_timer.start(frameDelayMs(m_current));
}

void LoopView::step(int by)
{
    setPlaying(false);
    // The double modulo wraps both ways: from frame 0 with -1 and 5 frames, (-1 % 5 + 5) % 5 = 4,
    // the newest.
    if (frameCount() > 0)
        show(((m_current + by) % frameCount() + frameCount()) % frameCount());
}

void LoopView::goTo(int index)
{
    setPlaying(false);
    // Clamped, so End on an empty loop (index -1) or an index beyond the end stays in range.
    if (frameCount() > 0)
        show(qBound(0, index, frameCount() - 1));
}

void LoopView::setFullScreen(bool on)
{
    // The signal fires only on a real change.
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    m_title->setVisible(!on);
    m_infoRow->setVisible(!on);
    // In full screen only the timeline of the controls stays, beside the picture.
    m_controls->setTimelineOnly(on);
    emit fullScreenChanged(on);
}

QImage LoopView::exportFrame(int index) const
{
    // The frame at its own size, not the canvas-scaled one, labelled with its time in the chosen
    // zone when that box is ticked.
    const QImage image = m_model.ownSizeFrame(index);
    if (!m_controls->timeOnFrames())
        return image;
    return withTimeLabel(image, timeText(frameFile(index).time(), m_zone));
}

bool LoopView::saveLoop(const QString &path)
{
    // Each picture is labelled once, however often the order shows it.
    std::vector<QImage> images;
    // For example, rocking over 4 frames plays 0 1 2 3 2 1: six GIF frames are made from four
    // labelled images, each with its own index's delay.
    for (int i = 0; i < frameCount(); ++i)
        images.push_back(exportFrame(i));
    std::vector<LoopFrame> frames;
    for (int index : playOrder(frameCount(), m_controls->rock()))
        frames.push_back({images[size_t(index)], frameDelayMs(index)});
    QString error;
    // On failure the writer's error text is passed on as the message.
    if (!saveLoopGif(path, frames, &error)) {
        emit message(error);
        return false;
    }
    emit message(QStringLiteral("Saved the loop (%1 %2) to %3")
                     .arg(frames.size())
                     .arg(frames.size() == 1 ? QStringLiteral("frame") : QStringLiteral("frames"),
                          QDir::toNativeSeparators(path)));
    return true;
}

void LoopView::onSaveClicked()
{
    if (frameCount() == 0) {
        emit message(QStringLiteral("The loop has no picture to save."));
        return;
    }
    // The suggestion is the entry prefix plus "-loop.gif" in the folder of the last loop save.
    // That folder is remembered only after a save succeeds.
    const QString suggested = QDir(saveFolder(SaveKind::Loop)).filePath(m_entry.prefix + QStringLiteral("-loop.gif"));
    const QString path = askSavePath(this, suggested);
    if (!path.isEmpty() && saveLoop(path))
        rememberSaveFolder(SaveKind::Loop, path);
}

bool LoopView::saveFrame(const QString &path)
{
    // m_current must be a shown frame; onSaveFrameClicked checks this before calling.
    const QImage frame = exportFrame(m_current);
    const QString shown = QDir::toNativeSeparators(path);
    // writeFileSafely returns an empty reason on success and otherwise the reason for the failure.
    const QString reason = writeFileSafely(path, [&frame](QIODevice &file) { return frame.save(&file, "PNG"); });
    if (!reason.isEmpty()) {
        emit message(QStringLiteral("Cannot write %1: %2.").arg(shown, reason));
        return false;
    }
    emit message(QStringLiteral("Saved frame %1 to %2").arg(m_current + 1).arg(shown));
    return true;
}

void LoopView::onSaveFrameClicked()
{
    if (m_current < 0 || m_current >= frameCount()) {
        emit message(QStringLiteral("The loop has no picture to save."));
        return;
    }
    // completeBaseName drops only the last suffix: "a.b.gif" suggests "a.b.png".
    const QString stem = QFileInfo(frameFile(m_current).name).completeBaseName();
    const QString path = askFramePath(this, QDir(saveFolder(SaveKind::Frame)).filePath(stem + QStringLiteral(".png")));
    if (!path.isEmpty() && saveFrame(path))
        rememberSaveFolder(SaveKind::Frame, path);
}

void LoopView::keyPressEvent(QKeyEvent *event)
{
    const QPointF pointer = m_canvas->mapFromGlobal(QCursor::pos());
    // Zoom keys zoom about the mouse pointer when it is over the canvas, and otherwise about the
    // canvas centre.
    const QPointF about = m_canvas->rect().contains(pointer.toPoint()) ? pointer : QPointF(m_canvas->rect().center());
    switch (event->key()) {
    case Qt::Key_Space: setPlaying(!m_playing); return;
    case Qt::Key_Left: step(-1); return;
    case Qt::Key_Right: step(1); return;
    case Qt::Key_Home: goTo(0); return;
    case Qt::Key_End: goTo(frameCount() - 1); return;
    case Qt::Key_Up: setFramesPerSecond(framesPerSecond() + 1); return;
    case Qt::Key_Down: setFramesPerSecond(framesPerSecond() - 1); return;
    case Qt::Key_Plus:
    // One press zooms by 1.25, and Minus by its inverse, 0.8, so a press of each returns to the
    // same scale.
    case Qt::Key_Equal: m_canvas->zoomBy(1.25, about); return;
    case Qt::Key_Minus: m_canvas->zoomBy(1 / 1.25, about); return;
    case Qt::Key_0: m_canvas->fit(); return;
    case Qt::Key_F11: setFullScreen(!m_fullScreen); return;
    case Qt::Key_Escape:
        if (m_fullScreen)
            setFullScreen(false);
        else
            emit backRequested();
        return;
    // Keys not handled here go to QWidget, which passes them on to the parent.
    default: QWidget::keyPressEvent(event);
    }
}

} // namespace stormtap::viewer
