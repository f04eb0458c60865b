#pragma once

#include <QWidget>

#include "pictures/Naming.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace stormtap {

// The "Setup" page of the configuration screen: its controls under the design's
// names, laid out in twips from the top-left corner of the tab control.
class SetupPage : public QWidget {
    Q_OBJECT
public:
    explicit SetupPage(QWidget *parent = nullptr);

    QGroupBox *cfgFrame = nullptr;
    std::array<QLabel *, 7> Label3{};
    std::array<QLineEdit *, 7> txtConfigSetup{};
    QGroupBox *frameFileName = nullptr;
    // 0 "Time Stamp", 1 "Sequential"; 2 "Date and time", the archive, beyond the design.
    std::array<QRadioButton *, 3> optFName{};
    static constexpr std::array<Naming, 3> OptionNamings{Naming::TimeStamp, Naming::Sequential, Naming::DateTime};
    QLabel *lblStart = nullptr;
    QLineEdit *txtStart = nullptr;
    std::array<QSlider *, 2> sldConfig{};
    QCheckBox *Check1 = nullptr;
    // Beyond the design, where the page has room: the archive's days kept and
    // the formats setting (kept beside GLAVEN.CFG).
    QLabel *lblKeepDays = nullptr;
    QLineEdit *txtKeepDays = nullptr;
    QCheckBox *chkMoreFormats = nullptr;
    QPushButton *saveButton = nullptr; // SSCommand1(0)
    QPushButton *exitButton = nullptr; // SSCommand1(1)

private:
    void addMoreSettings();
};

} // namespace stormtap
