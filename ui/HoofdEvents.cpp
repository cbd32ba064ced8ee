// The window's event bindings: which handler each control's events go to, as tables.
#include "data/DataModule.h"
#include "ui/CategoryWatch.h"
#include "ui/DataEdit.h"
#include "ui/DataLookupCombo.h"
#include "ui/DataText.h"
#include "ui/FormEvents.h"
#include "ui/FormScaler.h"
#include "ui/Hoofd.h"
#include "ui/HoofdForm.h"
#include "ui/Memo.h"
#include "ui/PageControl.h"
#include "ui/SpeedButton.h"
#include "ui/StatusBar.h"

#include <QAction>
#include <QMenuBar>

namespace woning::ui {

namespace {

using H = TFrm_Hoofd;

// The control's class decides which of these take effect: bindEvents tests only the values a class
// has a slot for, so ColExit on an edit or Change on a grid binds nothing.
enum class On { Enter, Exit, Change, ColExit, Click };

// One row ties one event of one control to one handler. The control is named, not pointed to,
// because the tables are compile-time constants and the widgets exist only once the form is built.
struct NotifyBinding {
    const char* control;
    On event;
    void (H::*handler)(QWidget*);
};

// The key goes by reference, so a handler can alter the character its caller goes on with. The
// same holds for the key code of KeyDownBinding.
struct KeyPressBinding {
    const char* control;
    void (H::*handler)(QWidget*, QChar&);
};

struct KeyDownBinding {
    const char* control;
    void (H::*handler)(QWidget*, int&, Qt::KeyboardModifiers);
};

struct DrawCellBinding {
    const char* control;
    void (H::*handler)(DataGrid*, DataGrid::CellDraw&);
};

struct DrawPanelBinding {
    const char* control;
    void (H::*handler)(StatusBar*, int, const QRect&, QPainter&);
};

// Menu handlers take a QObject because their sender is a QAction, which is no widget.
struct MenuBinding {
    const char* item;
    void (H::*handler)(QObject*);
};

// A name listed here gets both DBEditEnter and DBEditExit. It must not also have an Enter or Exit
// row in notifyEvents: this list is applied after that table and would replace the handler bound
// there.
constexpr const char* inputEdits[] = {
    "DBEdit4",
    "DBEdit3",
    "DBEdit5",
    "DBEdit2",
    "DBEdit1",
    "DBEditBijleen_EWR_Verleden",
    "DBEditBijleen_Opbrengst_EW_Oud",
    "DBEditBijleen_Verkoopkosten_EW_Oud",
    "DBEditBijleen_EW_Schuld_Oud",
    "DBEditBijleen_Aandeel_EW_Oud",
    "DBEditBijleen_Aankoopprijs_EW_Nieuw",
    "DBEditBijleen_Aankoopkosten_EW_Nieuw",
    "DBEditBijleen_Kosten_Verb_EW_Nieuw",
    "DBEditBijleen_Schuld_Verb_EW_Nieuw",
    "DBEditBijleen_Aflos_Schuld_EW_Nieuw",
    "DBEditBijleen_EW_Schuld_Nieuw",
    "DBEditBijleen_Aandeel_EW_Nieuw",
    "DBEditBijleen_EW_Reserve_Eindjaar",
};

// A control has one slot per event, so a second row for the same control and event would replace
// the first. Sharing the other way round is fine: DBEdit9, DBEdit11 and DBEdit13 all go to
// DBEdit9Enter, which can tell them apart only by its sender.
constexpr NotifyBinding notifyEvents[] = {
    {"SpeedButton1", On::Click, &H::SpeedButton1Click},
    {"SpeedButton2", On::Click, &H::SpeedButton2Click},
    {"SpeedButton3", On::Click, &H::SpeedButton3Click},
    {"DBGrid_Inkomsten", On::ColExit, &H::DBGrid_InkomstenColExit},
    {"DBGrid_Inkomsten", On::Enter, &H::DBGrid_InkomstenEnter},
    {"DBGrid_Inkomsten", On::Exit, &H::DBGrid_InkomstenExit},
    {"Memo_Inkomsten", On::Enter, &H::Memo_InkomstenEnter},
    {"DBGrid_AftrekPosten", On::Enter, &H::DBGrid_AftrekPostenEnter},
    {"DBGrid_AftrekPosten", On::Exit, &H::DBGrid_AftrekPostenExit},
    {"Memo_Aftrek", On::Enter, &H::Memo_AftrekEnter},
    {"DBEdit20", On::Enter, &H::DBEdit20Enter},
    {"DBEdit21", On::Enter, &H::DBEdit21Enter},
    {"DBEdit10", On::Enter, &H::DBEdit10Enter},
    {"DBEdit12", On::Enter, &H::DBEdit12Enter},
    {"DBEdit6", On::Enter, &H::DBEdit6Enter},
    {"DBEdit7", On::Enter, &H::DBEdit7Enter},
    {"DBEdit8", On::Enter, &H::DBEdit8Enter},
    {"DBEdit16", On::Enter, &H::DBEdit16Enter},
    {"DBEdit9", On::Enter, &H::DBEdit9Enter},
    {"DBEdit11", On::Enter, &H::DBEdit9Enter},
    {"DBEdit13", On::Enter, &H::DBEdit9Enter},
    {"DBLineEdit1", On::Change, &H::DBLineEdit1Change},
    {"DBLineEdit2", On::Change, &H::DBLineEdit1Change},
};

// The two "Aandeel" edits of the Bijleen group go to the Extra variant, the other edits here to
// DBEditKeyPressCijfers. DBEdit2 and DBEdit1 are in inputEdits but have no row here, so no key
// handler is bound to them.
constexpr KeyPressBinding keyPressEvents[] = {
    {"DBGrid_Inkomsten", &H::DBGrid_InkomstenKeyPress},
    {"DBGrid_AftrekPosten", &H::DBGrid_AftrekPostenKeyPress},
    {"DBEdit4", &H::DBEditKeyPressCijfers},
    {"DBEdit3", &H::DBEditKeyPressCijfers},
    {"DBEdit5", &H::DBEditKeyPressCijfers},
    {"DBEditBijleen_EWR_Verleden", &H::DBEditKeyPressCijfers},
    {"DBEditBijleen_Opbrengst_EW_Oud", &H::DBEditKeyPressCijfers},
    {"DBEditBijleen_Verkoopkosten_EW_Oud", &H::DBEditKeyPressCijfers},
    {"DBEditBijleen_EW_Schuld_Oud", &H::DBEditKeyPressCijfers},
    {"DBEditBijleen_Aandeel_EW_Oud", &H::DBEditKeyPressCijfersExtra},
    {"DBEditBijleen_Aankoopprijs_EW_Nieuw", &H::DBEditKeyPressCijfers},
    {"DBEditBijleen_Aankoopkosten_EW_Nieuw", &H::DBEditKeyPressCijfers},
    {"DBEditBijleen_Kosten_Verb_EW_Nieuw", &H::DBEditKeyPressCijfers},
    {"DBEditBijleen_Schuld_Verb_EW_Nieuw", &H::DBEditKeyPressCijfers},
    {"DBEditBijleen_Aflos_Schuld_EW_Nieuw", &H::DBEditKeyPressCijfers},
    {"DBEditBijleen_EW_Schuld_Nieuw", &H::DBEditKeyPressCijfers},
    {"DBEditBijleen_Aandeel_EW_Nieuw", &H::DBEditKeyPressCijfersExtra},
    {"DBEditBijleen_EW_Reserve_Eindjaar", &H::DBEditKeyPressCijfers},
};

// Only grids are looked for when these rows are applied; a row naming an edit would bind nothing.
constexpr KeyDownBinding keyDownEvents[] = {
    {"DBGrid_Inkomsten", &H::DBGrid_InkomstenKeyDown},
    {"DBGrid_AftrekPosten", &H::DBGrid_AftrekPostenKeyDown},
};

// A row here also gives the grid its confirmDelete question, so a grid left out of this table
// would get neither.
constexpr DrawCellBinding drawCellEvents[] = {
    {"DBGrid_Inkomsten", &H::DBGrid_InkomstenDrawColumnCell},
    {"DBGrid_AftrekPosten", &H::DBGrid_AftrekPostenDrawColumnCell},
};

constexpr DrawPanelBinding drawPanelEvents[] = {
    {"StatusBar_Inkomsten", &H::StatusBar_InkomstenDrawPanel},
    {"StatusBar_AftrekPosten", &H::StatusBar_AftrekPostenDrawPanel},
    {"StatusBar_Aandeel", &H::StatusBar_AandeelDrawPanel},
    {"StatusBar_Overzicht", &H::StatusBar_OverzichtDrawPanel},
};

constexpr MenuBinding menuEvents[] = {
    {"Nieuw1", &H::Nieuw1Click},
    {"Afsluiten1", &H::Afsluiten1Click},
    {"Help1", &H::Help1Click},
};

}  // namespace

// Needs the form built first: controls are looked up by name, and PageControl1, scaler_ and
// formEvents_ are used without a null test. The closures hold this window's pointer, so they must
// not be called once it is gone.
void TFrm_Hoofd::bindEvents() {
    auto named = [this](const char* name) { return control(QString::fromLatin1(name)); };

    for (const NotifyBinding& b : notifyEvents) {
        QWidget* w = named(b.control);
        // The member pointer is copied into the closure as h, so one closure type serves each row
        // and whichever class of control the row turns out to name.
        NotifyEvent handler = [this, h = b.handler](QWidget* sender) { (this->*h)(sender); };
        // A name the form lacks gives null, and qobject_cast of null is null again, so such a row
        // falls through the whole chain and binds nothing.
        if (auto* edit = qobject_cast<DataEdit*>(w)) {
            if (b.event == On::Enter) edit->onEnter = handler;
            if (b.event == On::Exit) edit->onExit = handler;
            if (b.event == On::Change) edit->onChange = handler;
        } else if (auto* grid = qobject_cast<DataGrid*>(w)) {
            if (b.event == On::Enter) grid->onEnter = handler;
            if (b.event == On::Exit) grid->onExit = handler;
            if (b.event == On::ColExit) grid->onColExit = handler;
        } else if (auto* memo = qobject_cast<Memo*>(w)) {
            if (b.event == On::Enter) memo->onEnter = handler;
            if (b.event == On::Exit) memo->onExit = handler;
        } else if (auto* button = qobject_cast<SpeedButton*>(w)) {
            // The row's event is not tested here: whatever it says, the handler lands on the
            // click.
            button->onClick = handler;
        }
    }
    // The input edits of pages 2 and 3 share their enter and exit handlers.
    for (const char* name : inputEdits) {
        if (auto* edit = qobject_cast<DataEdit*>(named(name))) {
            edit->onEnter = [this](QWidget* sender) { DBEditEnter(sender); };
            edit->onExit = [this](QWidget* sender) { DBEditExit(sender); };
        }
    }
    for (const KeyPressBinding& b : keyPressEvents) {
        KeyPressEvent handler = [this, h = b.handler](QWidget* sender, QChar& key) { (this->*h)(sender, key); };
        QWidget* w = named(b.control);
        if (auto* edit = qobject_cast<DataEdit*>(w)) edit->onKeyPress = handler;
        if (auto* grid = qobject_cast<DataGrid*>(w)) grid->onKeyPress = handler;
    }
    for (const KeyDownBinding& b : keyDownEvents) {
        if (auto* grid = qobject_cast<DataGrid*>(named(b.control))) {
            grid->onKeyDown = [this, h = b.handler](QWidget* sender, int& key, Qt::KeyboardModifiers shift) {
                (this->*h)(sender, key, shift);
            };
        }
    }
    for (const DrawCellBinding& b : drawCellEvents) {
        if (auto* grid = qobject_cast<DataGrid*>(named(b.control))) {
            grid->onDrawColumnCell = [this, h = b.handler](DataGrid* sender, DataGrid::CellDraw& cell) {
                (this->*h)(sender, cell);
            };
            // Asked through dialogs_, so the grid's delete question takes the same path as the
            // window's other messages.
            grid->confirmDelete = [this](const std::string& question) { return dialogs_->confirm(question); };
        }
    }
    for (const DrawPanelBinding& b : drawPanelEvents) {
        if (auto* bar = qobject_cast<StatusBar*>(named(b.control))) {
            bar->onDrawPanel = [this, h = b.handler](StatusBar* sender, int panel, const QRect& rect,
                                                     QPainter& painter) { (this->*h)(sender, panel, rect, painter); };
        }
    }
    for (const MenuBinding& b : menuEvents) {
        QAction* action = menuAction(QString::fromLatin1(b.item));
        if (!action) continue;
        // This signal comes straight from Qt, so the guard is put on here: an exception must not
        // leave a slot and enter the event loop. The action itself is passed on as the sender, and
        // with this window as context the connection ends when the window does.
        connect(action, &QAction::triggered, this,
                [this, action, h = b.handler] { guarded(this, [&] { (this->*h)(action); }); });
    }
    // PageControl1Changing never touches allow; it refuses a page change by throwing. It reads
    // currentIndex as the page being left, whereas PageControl1Change reads it as the page
    // entered.
    PageControl1->onChanging = [this](QWidget* sender, bool& allow) { PageControl1Changing(sender, allow); };
    PageControl1->onChange = [this](QWidget* sender) { PageControl1Change(sender); };

    // The form kit's events. Show, close query and close belong to the opening and closing
    // flows, which hang on the window's events themselves (HoofdViewBinding).
    scaler_->events.onCreate = [this] { FormCreate(); };
    scaler_->events.onResize = [this] { GTDBForm1GTOnResize(); };
    formEvents_->events.onActivate = [this] { GTDBForm1GTOnActivate(); };
    // Keys reach FormKeyDown for the whole window: F1, Up and the page keys act there, and others
    // pass through unchanged.
    formEvents_->events.onKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { FormKeyDown(key, shift); };
    formEvents_->events.onKeyPress = [this](QChar& key) { GTDBForm1GTOnKeyPress(key); };
    // An error is shown once per action of the user, however many of its steps meet it.
    formEvents_->events.onUserAction = [this] { shownErrors_.newAction(); };
}

namespace {

// Finds a source by its run-time name, not by the member's name in the data module. The result is
// null when no name is given or none of the listed sources matches; a new source must be added to
// the array before the form can refer to it.
engine::DataSource* dataSourceByName(data::TDataModule1& dm, const char* name) {
    // A combo box without a list source comes here with null, which must not reach the comparison
    // below.
    if (!name) return nullptr;
    engine::DataSource* sources[] = {&dm.DtSrc_WoningInkomsten, &dm.DtSrc_Woningaftr, &dm.DtSrc_Belastingplichtige,
                                     &dm.DtSrc_Woningalg,       &dm.DtSrc_Totalen,    &dm.DtSrc_Landcodes};
    for (engine::DataSource* s : sources) {
        if (s->name() == name) return s;
    }
    return nullptr;
}

}  // namespace

// Connects the controls to the data module by walking the form's own table, so a control's source
// and field are changed there and not here. The controls are handed addresses inside dm, which
// therefore has to live as long as they use them.
void TFrm_Hoofd::bindData(data::TDataModule1& dm) {
    // Made on the first call only; a later call keeps the watch and merely binds it to the new
    // module's source.
    if (!costCategory_) {
        costCategory_ = new CategoryWatch(this);
        // A category read after the grid was painted needs another paint to show. The viewport is
        // updated because a scroll area draws its content there, and update() only schedules the
        // paint, so several late reads can share one.
        costCategory_->onLateRead = [this] { DBGrid_AftrekPosten->viewport()->update(); };
    }
    costCategory_->bind(&dm.DtSrc_Woningaftr, "CAT");
    for (const form::Control& c : hoofdForm().controls) {
        if (!c.dataSource) continue;
        // An unknown name leaves source null, and that null is still passed to bind.
        engine::DataSource* source = dataSourceByName(dm, c.dataSource);
        QWidget* w = control(QString::fromLatin1(c.name));
        // A std::string cannot be built from a null pointer, so a control without a field gets an
        // empty name.
        const std::string field = c.dataField ? c.dataField : "";
        if (auto* grid = qobject_cast<DataGrid*>(w)) {
            // A grid takes a source only; the control's dataField plays no part for it.
            grid->bind(source);
        } else if (auto* edit = qobject_cast<DataEdit*>(w)) {
            edit->bind(source, field);
        } else if (auto* text = qobject_cast<DataText*>(w)) {
            text->bind(source, field);
        } else if (auto* combo = qobject_cast<DataLookupCombo*>(w)) {
            // The combo works with two sources: the one whose field it is tied to, and the one
            // that supplies its list.
            combo->bind(source, field, dataSourceByName(dm, c.listSource), c.listField ? c.listField : "");
        }
    }
}

}  // namespace woning::ui
