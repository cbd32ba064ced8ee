#pragma once

#include "data/WindowNotifications.h"
#include "engine/DataSource.h"
#include "engine/Errors.h"
#include "entry/HoofdView.h"
#include "entry/Platform.h"
#include "support/NullDoubles.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPlatform.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace woning::testing {

// Records what the flows do to the host window.
class FakePlatform : public ScriptedPlatform {
public:
    // The handle is only stored, not followed, so a test may pass a made-up address such as
    // 0x4711.
    void hideHostWindow(void* hostWindow) override { calls.emplace_back("hide", hostWindow); }
    void restoreHostWindow(void* hostWindow) override { calls.emplace_back("restore", hostWindow); }
    // Kept in call order, so a test can check that the last entry is the restore with its own
    // handle.
    std::vector<std::pair<std::string, void*>> calls;
};

// A window that remembers what the flows set and asks for, with the designed captions of the three
// labels that carry the fiscal year and the columns of both grids.
class FakeHoofdView : public entry::HoofdView {
public:
    FakeHoofdView(ScriptedDialogs& dialogs, FakePlatform& platform) : dialogs_(dialogs), platform_(platform) {}

    void turnOffAutoScroll() override { autoScrollOff = true; }
    void installApplicationErrorHandler() override { errorHandlerInstalled = true; }
    void loadApplicationIcon(const std::string& resourceName) override { icon = resourceName; }
    void setLeft(int value) override { left = value; }
    void setTop(int value) override { top = value; }
    void setWidth(int value) override { width = value; }
    void setHeight(int value) override { height = value; }
    // A fixed screen of 1280 by 1024 keeps any position worked out from it the same on every
    // machine.
    int screenWidth() const override { return 1280; }
    int screenHeight() const override { return 1024; }
    void setTabHeight(std::int16_t value) override { tabHeight = value; }
    void setToolBarColor(std::uint32_t rgb) override { toolBarColor = rgb; }
    void setMenuColors(const entry::MenuColors& colors) override { menuColors = colors; }

    void setCaption(const std::string& text) override { caption = text; }
    std::string labelCaption(const std::string& name) const override {
        auto it = labels.find(name);
        return it == labels.end() ? std::string() : it->second;
    }
    void setLabelCaption(const std::string& name, const std::string& text) override {
        // An unknown name is dropped; without the check, the index operator would add a label the
        // window does not have.
        if (labels.count(name)) labels[name] = text;
    }
    void setGridRowHeights(int pixels) override { gridRowHeight = pixels; }
    void setActivePage(int index) override { activePage = index; }

    entry::FocusedControl focusedControl() const override { return focus; }
    engine::DataSource* gridDataSource(entry::HoofdGrid grid) const override {
        return grid == entry::HoofdGrid::Inkomsten ? inkomstenSource : aftrekSource;
    }
    std::vector<std::string> gridColumnFields(entry::HoofdGrid grid) const override {
        return grid == entry::HoofdGrid::Inkomsten ? inkomstenColumns : aftrekColumns;
    }
    bool repaintGrid(entry::HoofdGrid grid) override {
        repainted.push_back(grid);
        return true;
    }
    void closeWindow() override {
        // Counted before the callback runs, so a close that is refused still counts as a request.
        // The callback runs within this call, so its result is known on return.
        ++closeRequests;
        if (onClose) onClose();
    }
    // Only counts the request: unlike closeWindow, it does not run onClose.
    void closeWhenShown() override { ++closeWhenShownRequests; }
    // The fake window is on the screen from the start.
    void whenShown(std::function<void()> step) override { step(); }

    void applicationError(std::exception_ptr error) override {
        try {
            // Rethrowing gives the error its type back. SilentStop leaves no entry, and the
            // pointer must not be null.
            std::rethrow_exception(error);
        } catch (const engine::SilentStop&) {
        } catch (const std::exception& e) {
            // As the window's handler: what the action showed already is not shown again.
            if (shown.first(e)) errors.push_back(e.what());
        }
    }
    data::Dialogs& dialogs() override { return dialogs_; }
    entry::ShownErrors& shownErrors() override { return shown; }
    entry::Platform& platform() override { return platform_; }

    // Creation.
    bool autoScrollOff = false;
    bool errorHandlerInstalled = false;
    std::string icon;
    // Empty means the setter was not called, which a plain zero could not tell.
    std::optional<int> left, top, width, height;
    std::optional<std::int16_t> tabHeight;
    std::optional<std::uint32_t> toolBarColor;
    std::optional<entry::MenuColors> menuColors;

    // Showing.
    std::string caption = "Eigen Woning";
    std::map<std::string, std::string> labels = {
        {"LabelBijleenAflossing", "Aflossing in 20xx op de eigenwoningschuld van de nieuwe woning     "},
        {"LabelBijleenEWSchuldNieuw", "Eigenwoningschuld van de nieuwe woning op 31 december <20xx>    "},
        {"LabelBijleenEWReserveEind", "Eigenwoningreserve op 31 december <20xx>     "},
    };
    std::optional<int> gridRowHeight;
    std::optional<int> activePage;

    // Saving and closing.
    entry::FocusedControl focus;
    // Both are null until the fixture points them at a data module, and must be set again when
    // that module is replaced.
    engine::DataSource* inkomstenSource = nullptr;
    engine::DataSource* aftrekSource = nullptr;
    std::vector<std::string> inkomstenColumns = {"CAT",          "WONING", "OMSCHRIJVING", "WOZ",
                                                 "PERC_GERECHT", "VAN",    "TOT",          "FORFAIT"};
    std::vector<std::string> aftrekColumns = {"CAT", "OMSCHRIJVING", "SALDO", "KOSTEN"};
    std::vector<entry::HoofdGrid> repainted;
    int closeRequests = 0;
    int closeWhenShownRequests = 0;
    // What closing the window does; the fixture runs the close query and the close event here.
    std::function<void()> onClose;

    entry::ShownErrors shown;
    std::vector<std::string> errors;

private:
    // Held by reference, so both objects must outlive the view; the fixture declares them before
    // it.
    ScriptedDialogs& dialogs_;
    FakePlatform& platform_;
};

}  // namespace woning::testing
