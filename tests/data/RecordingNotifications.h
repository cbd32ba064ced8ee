/*
 * Takes the window's place in tests of the data module: each notification is appended to one
 * public list, in order of arrival. Tests read that list directly or filter it by kind, and empty
 * it themselves between cases. The events hold plain pointers to datasets, which they do not own.
 */
#pragma once

#include "data/WindowNotifications.h"

#include <string>
#include <vector>

namespace woning::testing {

// Records what the data module tells the window, in order.
class RecordingNotifications : public data::WindowNotifications {
public:
    enum class Kind { NewRow, StateChanged, TotalsStarted, TotalsStep, TotalsFinished, Reminder };
    struct Event {
        Kind kind;
        const engine::Dataset* dataset = nullptr;
        data::StatusBarId statusBar = data::StatusBarId::Overzicht;
        calc::TotalsRun run = calc::TotalsRun::Dwelling;
        int steps = 0;
        std::string text;
        // Compares every member, also those a kind does not use, so an expected event must leave
        // these at their defaults.
        bool operator==(const Event&) const = default;
    };

    void newRow(engine::Dataset& dataset) override { events.push_back({Kind::NewRow, &dataset}); }
    void stateChanged(engine::Dataset& dataset, data::StatusBarId statusBar) override {
        events.push_back({Kind::StateChanged, &dataset, statusBar});
    }
    void totalsStarted(calc::TotalsRun run, int steps) override {
        // Initialised by position: nullptr and Overzicht only fill the places before run and equal
        // the defaults.
        events.push_back({Kind::TotalsStarted, nullptr, data::StatusBarId::Overzicht, run, steps});
    }
    void totalsStep(calc::TotalsRun run) override {
        events.push_back({Kind::TotalsStep, nullptr, data::StatusBarId::Overzicht, run});
    }
    void totalsFinished(calc::TotalsRun run) override {
        events.push_back({Kind::TotalsFinished, nullptr, data::StatusBarId::Overzicht, run});
    }

    void remind(const std::string& text) override {
        events.push_back({Kind::Reminder, nullptr, data::StatusBarId::Overzicht, calc::TotalsRun::Dwelling, 0, text});
    }

    std::vector<Event> of(Kind kind) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    std::vector<Event> events;
};

}  // namespace woning::testing
