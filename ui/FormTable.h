#pragma once

#include "ui/Colours.h"

#include <span>

// The declarative description of a form: every control with its name, parent, design bounds,
// docking, caption, font, colours, tab order and binding. The window is built from these tables
// and nothing else places or styles its controls.
namespace woning::ui::form {

enum class Kind {
    ToolBar,
    SpeedButton,
    PageControl,
    TabSheet,
    Panel,
    Label,
    Memo,
    StatusBar,
    ProgressBar,
    DataGrid,
    DataEdit,
    DataText,
    DataLookupCombo,
    SumLineEdit,
};

// Docked controls follow their parent's edges: top and bottom ones span its width, a client one
// fills what the others leave.
enum class Dock { None, Top, Bottom, Client };
enum class Align { Left, Right, Center };
enum class Bevel { None, Lowered, Raised, Space };
enum class Picture { None, EuroSign, WasteBin, Calculator };

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A font of its own; family null means the control uses its parent's font.
struct Font {
    const char* family = nullptr;
    int pixels = 0;
    bool bold = false;
    Colour colour = clWindowText;
};

struct Bevels {
    Bevel outer = Bevel::None;
    Bevel inner = Bevel::None;
    int width = 1;
};

// The settings of the sum-line edit.
struct SumLine {
    int lineAfstand = 30;
    const char* sign = "";
    int signSize = 10;
    int signHeight = 10;
    Colour lineColor = clWhite;
    int lineDikte = 1;
};

struct Control {
    Kind kind;
    const char* name;
    const char* parent = nullptr;  // null: the window's client area
    Rect bounds = {};
    Dock dock = Dock::None;
    const char* caption = nullptr;  // labels, panels, tabs, design text of a memo
    Font font = {};
    Colour color = clDefault;  // background; clDefault takes the parent's
    int tabOrder = -1;         // order among the parent's children; -1 when it has none
    bool tabStop = false;
    const char* dataSource = nullptr;
    const char* dataField = nullptr;
    const char* listSource = nullptr;  // lookup list: the source of its rows
    const char* listField = nullptr;   // lookup list: key and shown field of those rows
    Align alignment = Align::Left;
    Bevels bevels = {};
    Picture picture = Picture::None;
    bool opaque = false;  // a speed button that paints its own background instead of its parent's
    bool borderless = false;
    int maximum = 100;  // progress bars
    SumLine sumLine = {};
};

struct GridColumn {
    const char* grid;
    const char* field;
    const char* title;
    Align alignment;
    Align titleAlignment;
    int width;  // 0: the field's default width
    Colour titleColor;
};

// Title font of a grid's column titles.
struct GridTitle {
    const char* grid;
    Font font;
};

struct StatusPanel {
    const char* statusBar;
    bool ownerDrawn;
    int width;
};

struct MenuItem {
    const char* name;
    const char* parent;  // null: on the menu bar
    const char* caption;
    int shortcut;  // a Qt::Key, 0 for none
};

struct Window {
    const char* name;
    const char* caption;
    Rect position;  // left and top at design; width and height follow from the client area
    int clientWidth;
    int clientHeight;
    Colour color;
    Font font;
};

// The tables of one form.
struct Form {
    Window window;
    std::span<const Control> controls;
    std::span<const GridColumn> columns;
    std::span<const GridTitle> titles;
    std::span<const StatusPanel> panels;
    std::span<const MenuItem> menu;
};

}  // namespace woning::ui::form
