#pragma once

#include "CollectionSource.h"
#include "EntryFiles.h"
#include "LoopModel.h"
#include "TimeText.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;

namespace stormtap::viewer {

class FrameCanvas;
class LoopControls;

// One entry's pictures as a loop, oldest to newest, the newest held for the
// dwell. Space plays and pauses, Left and Right step, Home and End go to the
// first and last frame, Up and Down change the speed, + / − / 0 and the mouse
// zoom and pan, F11 shows the loop full screen, Escape leaves full screen or
// goes back. Which pictures and how fast are the loop model's; this is its widget.
class LoopView : public QWidget {
    Q_OBJECT
public:
    explicit LoopView(QWidget *parent = nullptr);

    // Shows the entry's files (oldest first) and plays them once decoded.
    void showEntry(const CollectionEntry &entry, const std::vector<ImageFile> &files);
    // Stops and lets go of the entry's pictures, while the overview shows.
    void clearEntry();
    // The entry's files changed on disk: the loop takes the new list.
    void updateFiles(const std::vector<ImageFile> &files);
    const QString &prefix() const { return m_entry.prefix; }

    LoopModel *model() { return &m_model; }
    FrameCanvas *canvas() const { return m_canvas; }
    LoopControls *controls() const { return m_controls; }
    int frameCount() const { return m_model.frameCount(); }
    int currentFrame() const { return m_current; }
    const ImageFile &frameFile(int index) const { return m_model.frameFile(index); }
    bool isPlaying() const { return m_playing; }
    int framesPerSecond() const;
    void setFramesPerSecond(int fps);
    int dwellMs() const { return m_model.dwellMs(); }
    void setDwellMs(int ms);
    void setChoice(const LoopChoice &choice);
    void setPlaying(bool playing);
    void step(int by);
    // Shows frame `index` at once and pauses, as the timeline does.
    void goTo(int index);
    int frameDelayMs(int index) const { return m_model.frameDelayMs(index); }
    bool isFullScreen() const { return m_fullScreen; }
    void setFullScreen(bool on);
    void setTimeZone(TimeZoneChoice zone);

    // Asks where to save the loop, starting from the suggested file in the folder
    // last saved to; a test puts its own answer here.
    std::function<QString(QWidget *parent, const QString &suggested)> askSavePath;
    // Writes the loop as it plays: its frames in the order they play (forward
    // and back when it rocks) at their own size and colours, speed and dwell,
    // with each frame's time when the box is ticked.
    bool saveLoop(const QString &path);
    // Asks where to save the frame in view, as askSavePath does; a test puts its own answer here.
    std::function<QString(QWidget *parent, const QString &suggested)> askFramePath;
    // Writes the frame in view as a PNG picture at its own size, with its time when the box is ticked.
    bool saveFrame(const QString &path);

signals:
    void backRequested();
    void fullScreenChanged(bool on);
    void framesReady(); // all pictures of the current file list are decoded
    void frameShown(int index);
    void message(const QString &text); // passing news: saved, or why not

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void connectControls();
    void assemble();
    void show(int index);
    void advance();
    void onSaveClicked();
    void onSaveFrameClicked();
    QImage exportFrame(int index) const;

    CollectionEntry m_entry;
    LoopModel m_model;
    int m_current = -1;
    int m_direction = 1; // the way a rocking loop goes now
    QString m_shownPath; // the picture in view, found again when the frames change
    bool m_shownWasNewest = false;
    bool m_playing = true;
    bool m_fullScreen = false;
    TimeZoneChoice m_zone = TimeZoneChoice::Local;

    QTimer m_timer;
    QTimer m_resized; // waits for the end of a resize before large frames are decoded anew
    FrameCanvas *m_canvas;
    LoopControls *m_controls;
    QLabel *m_title;
    QLabel *m_frameLabel;
    QLabel *m_skipped;
    QLabel *m_leftOut;
    QWidget *m_infoRow;
};

} // namespace stormtap::viewer
