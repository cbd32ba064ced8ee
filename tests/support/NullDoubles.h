#pragma once

#include "calc/TotalsProgress.h"
#include "data/Dialogs.h"
#include "data/WindowNotifications.h"
#include "entry/WindowSettings.h"

#include <optional>
#include <string>

// Stand-ins that hear everything and do nothing, for tests and benchmarks that only need the
// interface filled.
namespace woning::testing {

// The data module's notifications, unheard.
class SilentNotifications : public data::WindowNotifications {
public:
    void newRow(engine::Dataset&) override {}
    void stateChanged(engine::Dataset&, data::StatusBarId) override {}
    void totalsStarted(calc::TotalsRun, int) override {}
    void totalsStep(calc::TotalsRun) override {}
    void totalsFinished(calc::TotalsRun) override {}
    void remind(const std::string&) override {}
};

// Messages unshown; every confirmation answered with Cancel.
class SilentDialogs : public data::Dialogs {
public:
    bool confirm(const std::string&) override { return false; }
    void information(const std::string&) override {}
    void warning(const std::string&) override {}
    void error(const std::string&) override {}
    void systemMessage(const std::string&) override {}
};

// A totals run's progress, unshown.
class NoProgress : public calc::TotalsProgress {
public:
    void started(int) override {}
    void step() override {}
    void finished() override {}
};

// No stored window placement, so the window keeps the sizes it is given.
class NoWindowSettings : public entry::WindowSettings {
public:
    std::optional<std::int32_t> readInteger(const std::string&, const std::string&) override { return std::nullopt; }
};

}  // namespace woning::testing
