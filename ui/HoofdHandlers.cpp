// The handlers of TFrm_Hoofd's events, bound by the form (HoofdEvents.cpp). Those whose
// behaviour belongs to a later step are present, so that every event of the form reaches a
// handler of its own name, and do nothing yet.
#include <QPainter>

#include "entry/OpeningFlow.h"
#include "ui/Hoofd.h"
#include "ui/HoofdViewBinding.h"
#include "ui/StatusBar.h"

namespace woning::ui {

void TFrm_Hoofd::FormCreate() { entry::FormCreate(*this, *settings_); }

void TFrm_Hoofd::GTDBForm1GTOnActivate() {}
void TFrm_Hoofd::FormKeyDown(int&, Qt::KeyboardModifiers) {}
void TFrm_Hoofd::GTDBForm1GTOnKeyPress(QChar&) {}
void TFrm_Hoofd::GTDBForm1GTOnResize() {}

void TFrm_Hoofd::Nieuw1Click(QObject*) {}

void TFrm_Hoofd::Afsluiten1Click(QObject*) {
    if (binding_) {
        binding_->saving().Afsluiten1Click();
    } else {
        closeWindow();
    }
}

void TFrm_Hoofd::Help1Click(QObject*) {}
void TFrm_Hoofd::SpeedButton1Click(QWidget*) {}
void TFrm_Hoofd::SpeedButton2Click(QWidget*) {}
void TFrm_Hoofd::SpeedButton3Click(QWidget*) {}

void TFrm_Hoofd::PageControl1Changing(QWidget*, bool&) {}
void TFrm_Hoofd::PageControl1Change(QWidget*) {}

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

void TFrm_Hoofd::DBEditEnter(QWidget*) {}
void TFrm_Hoofd::DBEditExit(QWidget*) {}
void TFrm_Hoofd::DBEditKeyPressCijfers(QWidget*, QChar&) {}
void TFrm_Hoofd::DBEditKeyPressCijfersExtra(QWidget*, QChar&) {}

void TFrm_Hoofd::DBEdit20Enter(QWidget*) {}
void TFrm_Hoofd::DBEdit21Enter(QWidget*) {}
void TFrm_Hoofd::DBEdit10Enter(QWidget*) {}
void TFrm_Hoofd::DBEdit12Enter(QWidget*) {}
void TFrm_Hoofd::DBEdit6Enter(QWidget*) {}
void TFrm_Hoofd::DBEdit7Enter(QWidget*) {}
void TFrm_Hoofd::DBEdit8Enter(QWidget*) {}
void TFrm_Hoofd::DBEdit16Enter(QWidget*) {}
void TFrm_Hoofd::DBEdit9Enter(QWidget*) {}
void TFrm_Hoofd::DBLineEdit1Change(QWidget*) {}

void TFrm_Hoofd::StatusBar_InkomstenDrawPanel(StatusBar*, int, const QRect&, QPainter&) {}
void TFrm_Hoofd::StatusBar_AftrekPostenDrawPanel(StatusBar*, int, const QRect&, QPainter&) {}
void TFrm_Hoofd::StatusBar_AandeelDrawPanel(StatusBar*, int, const QRect&, QPainter&) {}
void TFrm_Hoofd::StatusBar_OverzichtDrawPanel(StatusBar*, int, const QRect&, QPainter&) {}

}  // namespace woning::ui
