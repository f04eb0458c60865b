#pragma once

#include "retrieval/RetrievalDisplay.h"

#include <QGroupBox>

#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace stormtap {

// The retrieval screen, frame(1): round times and counter, the status list, the
// progress bar and the STOP sign. A run shows itself here; what it starts
// outside the screen (the new-image flag, the tray alert) goes out as signals.
class RetrievalScreen : public QGroupBox, public RetrievalDisplay {
    Q_OBJECT
public:
    explicit RetrievalScreen(QWidget *parent = nullptr);

    std::array<QLabel *, 2> lblTime{};
    std::array<QLineEdit *, 2> RtrvTime{}; // 0 last check, 1 next
    QLabel *lblDL = nullptr;
    QListWidget *List3 = nullptr;
    QLabel *Label6 = nullptr;           // "Loop"
    std::array<QLineEdit *, 2> Text4{}; // 0 round, 1 rounds
    QLabel *Label5 = nullptr;           // "of"
    QLabel *lblPB = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *cmdRtrvStop = nullptr;

    int statusLineCount() const override;
    void removeStatusLine(int row) override;
    void insertStatusLine(int row, const QString &text) override;
    void clearStatusLines() override;
    void setProgress(int percent) override;
    void setLastCheck(const QString &text) override;
    void setNextCheck(const QString &text) override;
    void setRound(const QString &text) override;
    void setRounds(qint16 loopCount) override;
    void setDownloading(bool shown) override;
    void hideScreen() override;
    void newImageAlert() override;
    void alertStart() override;
    void accessDenied() override;
    void collectionBusy(const QString &directory, const QString &holder) override;
    void serverDistrusted(const QString &origin) override;

signals:
    void newImageArrived();
    void alertStarted();

private:
    int m_notices = 0; // lines of the run's own below the entries' lines
};

} // namespace stormtap
