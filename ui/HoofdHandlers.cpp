// The handlers of TFrm_Hoofd's events, bound by the form (HoofdEvents.cpp). Those whose
// behaviour belongs to a later step are present, so that every event of the form reaches a
// handler of its own name, and do nothing yet.
#include "entry/OpeningFlow.h"
#include "ui/Hoofd.h"
#include "ui/HoofdViewBinding.h"

namespace woning::ui {

void TFrm_Hoofd::FormCreate() { entry::FormCreate(*this, *settings_); }

void TFrm_Hoofd::Afsluiten1Click(QObject*) {
    if (binding_) {
        binding_->saving().Afsluiten1Click();
    } else {
        closeWindow();
    }
}

void TFrm_Hoofd::DBGrid_InkomstenColExit(QWidget*) {}
void TFrm_Hoofd::DBGrid_InkomstenDrawColumnCell(DataGrid*, DataGrid::CellDraw&) {}
void TFrm_Hoofd::DBGrid_InkomstenEnter(QWidget*) {}
void TFrm_Hoofd::DBGrid_InkomstenExit(QWidget*) {}
void TFrm_Hoofd::DBGrid_InkomstenKeyDown(QWidget*, int&, Qt::KeyboardModifiers) {}
void TFrm_Hoofd::DBGrid_InkomstenKeyPress(QWidget*, QChar&) {}
void TFrm_Hoofd::Memo_InkomstenEnter(QWidget*) {}

void TFrm_Hoofd::DBGrid_AftrekPostenDrawColumnCell(DataGrid*, DataGrid::CellDraw&) {}
void TFrm_Hoofd::DBGrid_AftrekPostenEnter(QWidget*) {}
void TFrm_Hoofd::DBGrid_AftrekPostenExit(QWidget*) {}
void TFrm_Hoofd::DBGrid_AftrekPostenKeyDown(QWidget*, int&, Qt::KeyboardModifiers) {}
void TFrm_Hoofd::DBGrid_AftrekPostenKeyPress(QWidget*, QChar&) {}
void TFrm_Hoofd::Memo_AftrekEnter(QWidget*) {}

void TFrm_Hoofd::DBLineEdit1Change(QWidget*) {}

}  // namespace woning::ui
