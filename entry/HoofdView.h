#pragma once

#include "entry/ShownErrors.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace woning::engine {
class DataSource;
}

namespace woning::data {
class Dialogs;
}

namespace woning::entry {

class Platform;

// What kind of control has the keyboard focus, as the saving routines tell them apart: exactly a
// data grid, exactly a single-field data edit, exactly a data lookup list, or anything else. A
// grid's cell editor, a subclass of any of the three (the sum-line edit, the read-only data text)
// and every plain control count as Other.
enum class ControlKind { DataGrid, DataEdit, DataLookup, Other };

struct FocusedControl {
    ControlKind kind = ControlKind::Other;
    // The control's data source for the three data-aware kinds; null for Other or no focus.
    engine::DataSource* dataSource = nullptr;
};

// The two data grids of the window.
enum class HoofdGrid { Inkomsten, AftrekPosten };

// The four colours of the menu painter that the window's creation sets (#RRGGBB).
struct MenuColors {
    std::uint32_t iconBackColor = 0;
    std::uint32_t selectColor = 0;
    std::uint32_t checkedColor = 0;
    std::uint32_t color = 0;
};

// The main window (TFrm_Hoofd) as the opening, saving and closing flows need it: no widget types.
// The window layer implements it. Every call comes on the UI thread; none of them may throw
// except where stated.
//
// The window runs the flows (entry/OpeningFlow.h, entry/SavingFlow.h): FormCreate from its
// constructor once the controls exist, SavingFlow::Afsluiten1Click from menu "Afsluiten", and the
// show, the system commands and every close (also closeWindow() below) from its events, as its
// binding to them lists (ui/HoofdViewBinding.h).
class HoofdView {
public:
    virtual ~HoofdView() = default;

    // --- creation (FormCreate) ---
    // No automatic scroll bars; the scaling kit's option that it turns on before raising the
    // creation event is switched off again.
    virtual void turnOffAutoScroll() = 0;
    // Installs the window's application error handler for every error no handler catches.
    virtual void installApplicationErrorHandler() = 0;
    // Sets the application icon from the named resource ("Pijl").
    virtual void loadApplicationIcon(const std::string& resourceName) = 0;
    // Window placement in screen pixels, applied one by one in the order the caller makes them.
    // Width and height are the outer size, frame included. When the window is shown it stands at
    // the host's corner and is fitted into the screen's available area; a width or height that
    // cannot give a usable window then counts as not set.
    virtual void setLeft(int left) = 0;
    virtual void setTop(int top) = 0;
    virtual void setWidth(int width) = 0;
    virtual void setHeight(int height) = 0;
    // Size of the screen the window is on, the defaults of width and height.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    // Tab height of PageControl1 in pixels.
    virtual void setTabHeight(std::int16_t height) = 0;
    // Background of ToolBar and the menu painter's colours (#RRGGBB).
    virtual void setToolBarColor(std::uint32_t rgb) = 0;
    virtual void setMenuColors(const MenuColors& colors) = 0;

    // --- showing (FormShow) ---
    virtual void setCaption(const std::string& caption) = 0;
    // Caption of the label with the given component name ("LabelBijleenAflossing"), UTF-8,
    // trailing blanks kept. An unknown name reads as "" and is not set.
    virtual std::string labelCaption(const std::string& labelName) const = 0;
    virtual void setLabelCaption(const std::string& labelName, const std::string& caption) = 0;
    // Row height of both data grids, in pixels.
    virtual void setGridRowHeights(int pixels) = 0;
    // Makes the page with this index of PageControl1 active (0 is "EW forfait").
    virtual void setActivePage(int index) = 0;

    // --- saving and closing ---
    // The innermost control with the keyboard focus.
    virtual FocusedControl focusedControl() const = 0;
    // A grid's data source and the names of the fields its columns show, in column order.
    virtual engine::DataSource* gridDataSource(HoofdGrid grid) const = 0;
    virtual std::vector<std::string> gridColumnFields(HoofdGrid grid) const = 0;
    // Repaints a grid now, so that a cell editor's pending text reaches its field first. False
    // when the field refused that text; the refusal has then gone to the application error
    // handler, and the text stays in the editor.
    virtual bool repaintGrid(HoofdGrid grid) = 0;
    // Closes the window now, as Close does: raises the close query, and the close event when it
    // agrees; the modal run then ends.
    virtual void closeWindow() = 0;
    // From inside FormShow: closes the window as soon as its modal run has started (the close
    // query and close event run then, as for closeWindow).
    virtual void closeWhenShown() = 0;
    // From inside FormShow: runs a step that asks the user something once the window stands on
    // the screen, so that the question appears over it rather than over an empty screen (the
    // host being hidden). Dropped when the window closes before that.
    virtual void whenShown(std::function<void()> step) = 0;

    // --- services ---
    // The application error handler: input error recovery, else the standard error display.
    // Passes over a silent stop.
    virtual void applicationError(std::exception_ptr error) = 0;
    virtual data::Dialogs& dialogs() = 0;
    // What was shown during the user's current action: the application error handler and the
    // saving routines do not show an error again that the same action showed already.
    virtual ShownErrors& shownErrors() = 0;
    virtual Platform& platform() = 0;
};

}  // namespace woning::entry
