#pragma once

#include "retrieval/RetrievalNews.h"

#include <QGroupBox>

#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

namespace stormtap {

// The retrieval screen, frame(1): round times and counter, the status list, the
// progress bar and the STOP sign. A run shows itself here; what it starts
// outside the screen (the new-image flag, the tray alert) goes out as signals.
class RetrievalScreen : public QGroupBox, public RetrievalListener {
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

    void tell(const RetrievalEvent &event) override;

signals:
    void newImageArrived();
    void alertStarted();

private:
    void setStatusLine(int row, const QString &text);
    void clearStatusLines();

    int m_notices = 0;
    QListWidgetItem *m_pruneNotice = nullptr; // lines of the run's own below the entries' lines
};

} // namespace stormtap
