#pragma once

#include "ConfigTabs.h"
#include "state/State.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace stormtap {

class ConfigController;
class FetchListEditor;
class RetrievalController;
class RetrievalScreen;
class TrayController;

// Stormtap's only window: the start view with its two big buttons, the
// configuration screen and the retrieval screen. It makes the screens and the
// controllers that drive them, and wires them together.
class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(State &state, QWidget *parent = nullptr);
    ~frmMain() override;

    // The operations the handlers share.
    int SiteSearch(const QString &ID) const;
    void GetConfig();

    // Start-up's last touches before the window is shown.
    void giveButtonsStartUpLook();
    void emptySiteList();

    // Ends the program. Replaceable, so that a test can see EXIT without dying.
    static std::function<void()> exitProcess;

    State &state;

    QLabel *Label1 = nullptr;
    QLabel *Label4 = nullptr;
    std::array<QPushButton *, 2> Command1{}; // 0 Configure, 1 Retrieve
    QPushButton *cmdExit = nullptr;
    QPushButton *SSCommand2 = nullptr;
    ConfigTabs *SSTab1 = nullptr;
    RetrievalScreen *frame1 = nullptr; // frame(1)
    std::array<QPushButton *, 4> SSCommand1{};
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;

    // Set by the fetch when a reply is taken for a new picture; cleared when the
    // tray alert ends.
    bool NewImageAlert = false;

    ConfigController *config() const { return m_config.get(); }
    RetrievalController *retrieval() const { return m_retrieval.get(); }
    TrayController *tray() const { return m_tray.get(); }

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildStartView();
    void connectHandlers();

    void Command1Click(int index);
    // Retrieve without a server, an entry or a saved file: says what is missing.
    void nothingToFetch();
    void SSCommand1Click(int index);
    void cmdRtrvStopClick();
    void cmdExitClick();
    void SSCommand2Click();

    std::unique_ptr<FetchListEditor> m_fetchList;
    std::unique_ptr<ConfigController> m_config;
    std::unique_ptr<RetrievalController> m_retrieval;
    std::unique_ptr<TrayController> m_tray;
    bool m_siteListFilled = false;
};

} // namespace stormtap
