#pragma once

#include "LoopChoice.h"

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;

namespace stormtap::viewer {

// The loop lengths offered, in the order shown.
const std::vector<std::pair<QString, LoopChoice>> &offeredLoopLengths();

// Where the loop's choices are kept in the viewer's settings.
namespace LoopSettingKeys {
inline const QString Length = QStringLiteral("loop/length");
inline const QString Speed = QStringLiteral("loop/framesPerSecond");
inline const QString Dwell = QStringLiteral("loop/dwellMs");
inline const QString Time = QStringLiteral("loop/timeOnSavedFrames");
inline const QString Rock = QStringLiteral("loop/rock");
} // namespace LoopSettingKeys

// The controls under a loop: the timeline, playing, pace, length and saving.
// They only say what the user asked for; the loop view decides what it means.
// Only the hold box takes the keyboard focus, and only when clicked, so the
// loop's own keys reach the loop.
class LoopControls : public QWidget {
    Q_OBJECT
public:
    explicit LoopControls(QWidget *parent = nullptr);

    void setPlaying(bool playing);
    int framesPerSecond() const;
    void setFramesPerSecond(int fps);
    void setDwellMs(int ms);
    // Shows the choice (the second offered when it is not offered) and gives back the one shown.
    LoopChoice setChoice(const LoopChoice &choice);
    bool timeOnFrames() const;
    void setTimeOnFrames(bool on);
    bool rock() const;
    void setRock(bool on);

    // The timeline: its length, and the frame in view with its time.
    void setFrameCount(int count);
    void setCurrentFrame(int index, const QString &time);

    // Full screen keeps only the timeline.
    void setTimelineOnly(bool only);

signals:
    void overviewRequested();
    void stepRequested(int by);
    void playToggled();
    void frameChosen(int index);
    void framesPerSecondChanged(int fps);
    void dwellChanged(int ms);
    void choiceChanged(const stormtap::viewer::LoopChoice &choice);
    void timeOnFramesChanged(bool on);
    void rockChanged(bool on);
    void fullScreenRequested();
    void saveLoopRequested();
    void saveFrameRequested();

private:
    void updateSpeedLabel();

    QSlider *m_timeline;
    QLabel *m_timelineLabel;
    QPushButton *m_play;
    QSlider *m_speed;
    QLabel *m_speedLabel;
    QDoubleSpinBox *m_dwell;
    QComboBox *m_length;
    QCheckBox *m_rock;
    QCheckBox *m_timeOnFrames;
    QWidget *m_playingRow;
    QWidget *m_sharingRow;
};

} // namespace stormtap::viewer
