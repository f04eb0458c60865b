#pragma once

#include "CollectionSource.h"
#include "EntryFiles.h"
#include "LoopModel.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;

namespace stormtap::viewer {

class FrameCanvas;

// One entry's pictures as a loop, oldest to newest, the newest held for the
// dwell. Space plays and pauses, the arrow keys step, Up and Down change the
// speed, + / − / 0 and the mouse zoom and pan, Escape goes back. Which pictures
// and how fast are the loop model's; this is its widget.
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
    int frameDelayMs(int index) const { return m_model.frameDelayMs(index); }

    // Asks where to save the loop; a test puts its own answer here.
    std::function<QString(QWidget *parent, const QString &suggested)> askSavePath;
    // Writes the loop as it plays: its frames, speed and dwell, with each
    // frame's time when the box is ticked.
    bool saveLoop(const QString &path);
    // Asks where to save the frame in view; a test puts its own answer here.
    std::function<QString(QWidget *parent, const QString &suggested)> askFramePath;
    // Writes the frame in view as a PNG picture, with its time when the box is ticked.
    bool saveFrame(const QString &path);

signals:
    void backRequested();
    void framesReady(); // all pictures of the current file list are decoded
    void frameShown(int index);
    void message(const QString &text); // passing news: saved, or why not

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void assemble();
    void show(int index);
    void advance();
    void updatePlayButton();
    void updateSpeedLabel();
    void onSaveClicked();
    void onSaveFrameClicked();

    CollectionEntry m_entry;
    LoopModel m_model;
    int m_current = -1;
    QString m_shownPath; // the picture in view, found again when the frames change
    bool m_shownWasNewest = false;
    bool m_playing = true;

    QTimer m_timer;
    QTimer m_resized; // waits for the end of a resize before frames are decoded anew
    FrameCanvas *m_canvas;
    QLabel *m_title;
    QLabel *m_frameLabel;
    QLabel *m_skipped;
    QLabel *m_leftOut;
    QLabel *m_speedLabel;
    QPushButton *m_play;
    QSlider *m_speed;
    QDoubleSpinBox *m_dwell;
    QComboBox *m_length;
    QCheckBox *m_timeOnFrames;
};

} // namespace stormtap::viewer
