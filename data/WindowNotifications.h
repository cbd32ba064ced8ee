#pragma once

#include "calc/TotalsRun.h"

#include <string>

namespace woning::engine {
class Dataset;
}

namespace woning::data {

// The status bars of the tabs, named as the window names them.
enum class StatusBarId { Inkomsten, AftrekPosten, Aandeel, Overzicht };

// What the data module tells the window. Implemented by the window (and by a recording fake in
// tests). Calls come from inside dataset events; implementations must not throw.
class WindowNotifications {
public:
    virtual ~WindowNotifications() = default;
    // A new row was started in the dwelling or the interest and costs table.
    virtual void newRow(engine::Dataset& dataset) = 0;
    // The editing state of a table changed; the window shows it on the given status bar.
    virtual void stateChanged(engine::Dataset& dataset, StatusBarId statusBar) = 0;
    // Progress of a totals run, on that run's progress bar: started with the number of steps, one call per step, finished.
    virtual void totalsStarted(calc::TotalsRun run, int steps) = 0;
    virtual void totalsStep(calc::TotalsRun run) = 0;
    virtual void totalsFinished(calc::TotalsRun run) = 0;
    // A reminder for the user, shown as an information with an OK button once the event that
    // raised it is done: a rule that reminds does so from inside a field's validation, while the
    // record holds the proposed value, and nothing may be shown there.
    virtual void remind(const std::string& text) = 0;
};

}  // namespace woning::data
