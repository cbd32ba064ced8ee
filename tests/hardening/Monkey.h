#pragma once

#include "data/Dialogs.h"
#include "support/ScriptedPlatform.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

class QWidget;

namespace woning::ui {
class TFrm_Hoofd;
}

namespace woning::testing {

// The window's dialogs answered at random: every confirmation gets OK or Cancel from the monkey's
// generator, every message is recorded. At the end of a run it answers OK, as a user who wants to
// leave does.
class RandomDialogs : public data::Dialogs {
public:
    explicit RandomDialogs(std::mt19937& random) : random_(random) {}

    bool confirm(const std::string& text) override;
    void information(const std::string& text) override { shown.push_back(text); }
    void warning(const std::string& text) override { shown.push_back(text); }
    void error(const std::string& text) override { shown.push_back(text); }
    void systemMessage(const std::string& text) override { shown.push_back(text); }

    bool alwaysOk = false;
    int questions = 0;
    std::vector<std::string> shown;

private:
    std::mt19937& random_;
};

// A random user of the module window. While a call's window runs modally it performs one action
// per turn of the event loop, drawn from the seeded generator: keys (digits, letters, '-', ',',
// Enter, Tab, Shift+Tab, arrows, Page Up/Down, Insert, F1, Escape, Delete, F12) through the
// window system as a keyboard sends them, clicks on the tabs, on grid cells, on edits and on the
// tool bar. Every checkEvery actions it calls the checkpoint. When its budget is spent it closes
// the window (F12 or the close box), answering OK from then on; a window that refuses has its
// edits cancelled and is closed again. F1 and the calculator buttons reach a scripted platform
// that records what would be opened or started.
class Monkey : public QObject {
public:
    Monkey(std::uint32_t seed, int budget, int checkEvery);
    // Gives the kept window its own dialogs and platform back: the monkey's go with it.
    ~Monkey() override;

    // Runs for the window of the current call; called before each call of GetWoning.
    void startCall();
    // Called with the window once per call, before the first action (the call's own checks).
    std::function<void(ui::TFrm_Hoofd&)> onWindow;
    // Called every checkEvery actions and right before the final close, with the window.
    std::function<void(ui::TFrm_Hoofd&)> onCheckpoint;
    // Called after every action that left the window open.
    std::function<void(ui::TFrm_Hoofd&)> afterAction;

    int actionsDone() const { return actions_; }
    bool budgetSpent() const { return actions_ >= budget_; }
    bool stuck() const { return stuck_; }
    RandomDialogs& dialogs() { return dialogs_; }
    // The help file and calculators the user asked for: recorded, never opened or started.
    const ScriptedPlatform& platform() const { return platform_; }
    // The last actions, for the message of a failing check.
    std::string recentActions() const;

private:
    void turn();
    void act(ui::TFrm_Hoofd& window);
    void finish(ui::TFrm_Hoofd& window);
    void pressKey(ui::TFrm_Hoofd& window);
    void clickTab(ui::TFrm_Hoofd& window);
    void clickGridCell(ui::TFrm_Hoofd& window);
    void clickEdit(ui::TFrm_Hoofd& window);
    void clickToolButton(ui::TFrm_Hoofd& window);
    void note(std::string action);
    int pick(int count);

    std::mt19937 random_;
    RandomDialogs dialogs_{random_};
    ScriptedPlatform platform_;
    int budget_;
    int checkEvery_;
    int actions_ = 0;
    int closeAttempts_ = 0;
    bool windowSeen_ = false;
    bool stuck_ = false;
    bool busy_ = false;
    std::vector<std::string> recent_;
    QTimer timer_;
};

}  // namespace woning::testing
