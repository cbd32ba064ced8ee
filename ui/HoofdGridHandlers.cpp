// The handlers of the two data grids and their explanation areas, bound by the form
// (HoofdEvents.cpp). What the grids share is written once (GridBehaviour); each handler gives it
// its own grid's colours, texts and dataset. A window without its data module (before it is
// attached) has no rows to paint, walk or leave.
#include "data/DataModule.h"
#include "engine/Field.h"
#include "entry/ModuleCallState.h"
#include "ui/CategoryWatch.h"
#include "ui/GridBehaviour.h"
#include "ui/GridExplanations.h"
#include "ui/Hoofd.h"
#include "ui/KeyChars.h"
#include "ui/KeyFilters.h"
#include "ui/Memo.h"

namespace woning::ui {

namespace {

enum DwellingColumn { Cat, Woning, Omschrijving, Woz, PercGerecht, Van, Tot, Forfait };
enum CostColumn { CostCat, CostOmschrijving, Saldo, Kosten };

const GridStateColours dwellingColours{QColor(0xC0C0C0), QColor(0x808080), QColor(0x0072A8), QColor(0x005177)};
const GridStateColours costColours{QColor(0xC0C0C0), QColor(0x808080), QColor(0x0072A8), QColor(0x005E8A)};

QString fiscalYear() { return QString::fromStdString(entry::callState().Belastingjaar); }

// Keeps a key of the category column only when it is backspace or one of the categories.
void categoryKeyFilter(QChar& key, char16_t highest) {
    const char16_t c = key.unicode();
    if (c != keychar::Backspace && !(c >= u'1' && c <= highest)) key = QChar(keychar::Null);
}

DataGrid* asGrid(QWidget* sender) { return qobject_cast<DataGrid*>(sender); }

}  // namespace

void TFrm_Hoofd::DBGrid_InkomstenDrawColumnCell(DataGrid* sender, DataGrid::CellDraw& cell) {
    if (!dataModule_) return;
    showExplanation(*Memo_Inkomsten, dwellingExplanation(sender->selectedIndex(), fiscalYear()));
    paintCellByState(dataModule_->Tbl_WoningInkomsten, dwellingColours, cell);
}

void TFrm_Hoofd::DBGrid_InkomstenKeyPress(QWidget* sender, QChar& key) {
    if (!dataModule_) return;
    DataGrid* grid = asGrid(sender);
    const int c = grid->selectedIndex();
    if (c == Woning || c == PercGerecht || c == Van || c == Tot) wholeNumberKeyFilter(key);
    if (c == Woz) wholeEuroKeyFilter(grid, key);
    if (c == Cat) categoryKeyFilter(key, u'2');
    // The defaults appear as the user walks through a row, whatever key brought the cursor here.
    // Assigned as text, so that they pass the field's conversion and rules as typed values do; the
    // date mask's two-digit year is a rule of typing, not of the value.
    if (dataModule_->Tbl_WoningInkomsten.isEditing() && grid->selectedCellEmpty()) {
        engine::Field* field = grid->selectedField();
        if (field && c == PercGerecht) field->assignText("100");
        if (field && c == Van) field->assignText(("01-01-" + fiscalYear()).toStdString());
        if (field && c == Tot) field->assignText(("31-12-" + fiscalYear()).toStdString());
    }
    if (c == Omschrijving) initialCapitalKeyFilter(grid, key);
}

void TFrm_Hoofd::DBGrid_InkomstenKeyDown(QWidget* sender, int&, Qt::KeyboardModifiers) {
    colourEditorOnKeyDown(*asGrid(sender));
}

// Only a listed monument (category 2) has a dwelling number: on any other row a move from the
// category column into it lands in the description. A move to any other column, a click on the
// address or the WOZ value among them, goes where it was asked.
void TFrm_Hoofd::DBGrid_InkomstenColExit(QWidget* sender) {
    DataGrid* grid = asGrid(sender);
    if (!dataModule_ || grid->selectedIndex() != Cat || grid->requestedIndex() != Woning) return;
    if (categoryOf(dataModule_->Tbl_WoningInkomstenCAT) != 2) grid->setSelectedIndex(Omschrijving);
}

void TFrm_Hoofd::DBGrid_InkomstenEnter(QWidget*) {
    if (dataModule_) enterGrid(dataModule_->Tbl_WoningInkomsten);
}

void TFrm_Hoofd::DBGrid_InkomstenExit(QWidget* sender) {
    if (dataModule_) leaveGrid(*asGrid(sender), dataModule_->Tbl_WoningInkomsten, dataModule_->Tbl_Totalen);
}

// The explanation area cannot be typed in: a click on it leaves the focus with the grid.
void TFrm_Hoofd::Memo_InkomstenEnter(QWidget*) { DBGrid_Inkomsten->setFocus(Qt::OtherFocusReason); }

void TFrm_Hoofd::DBGrid_AftrekPostenDrawColumnCell(DataGrid* sender, DataGrid::CellDraw& cell) {
    if (!dataModule_) return;
    // The category was read when the current line last changed: reading it here could fail at
    // every painted cell.
    showExplanation(*Memo_Aftrek, costExplanation(sender->selectedIndex(), costCategory_ ? costCategory_->category() : 0));
    paintCellByState(dataModule_->Tbl_Woningaftr, costColours, cell);
}

void TFrm_Hoofd::DBGrid_AftrekPostenKeyPress(QWidget* sender, QChar& key) {
    DataGrid* grid = asGrid(sender);
    const int c = grid->selectedIndex();
    if (c == CostCat) categoryKeyFilter(key, u'4');
    if (c == CostCat) wholeNumberKeyFilter(key);
    // Amounts are typed in whole euros.
    if (c == Saldo || c == Kosten) wholeEuroKeyFilter(grid, key);
    if (c == CostOmschrijving) initialCapitalKeyFilter(grid, key);
}

void TFrm_Hoofd::DBGrid_AftrekPostenKeyDown(QWidget* sender, int&, Qt::KeyboardModifiers) {
    colourEditorOnKeyDown(*asGrid(sender));
}

void TFrm_Hoofd::DBGrid_AftrekPostenEnter(QWidget*) {
    if (dataModule_) enterGrid(dataModule_->Tbl_Woningaftr);
}

void TFrm_Hoofd::DBGrid_AftrekPostenExit(QWidget* sender) {
    if (dataModule_) leaveGrid(*asGrid(sender), dataModule_->Tbl_Woningaftr, dataModule_->Tbl_Totalen);
}

void TFrm_Hoofd::Memo_AftrekEnter(QWidget*) { DBGrid_AftrekPosten->setFocus(Qt::OtherFocusReason); }

}  // namespace woning::ui
