// The handlers of TFrm_Hoofd's events, bound by the form (HoofdEvents.cpp). Those whose
// behaviour belongs to a later step are present, so that every event of the form reaches a
// handler of its own name, and do nothing yet.
#include <QApplication>
#include <QPainter>
#include <QProgressBar>

#include "data/DataModule.h"
#include "entry/CallState.h"
#include "entry/OpeningFlow.h"
#include "ui/Hoofd.h"
#include "ui/HoofdViewBinding.h"
#include "ui/KeyChars.h"
#include "ui/PageControl.h"
#include "ui/StatusBar.h"

namespace woning::ui {

void TFrm_Hoofd::FormCreate() { entry::FormCreate(*this, *settings_); }

void TFrm_Hoofd::GTDBForm1GTOnActivate() {}
void TFrm_Hoofd::FormKeyDown(int&, Qt::KeyboardModifiers) {}
void TFrm_Hoofd::GTDBForm1GTOnKeyPress(QChar& key) {
    if (!keychar::is(key, keychar::Enter)) return;
    // Only the grid itself counts: its open cell editor is a control of its own. The Enter goes on
    // to the grid, which sees it in the column it now stands in.
    QWidget* focus = QApplication::focusWidget();
    if (focus && typeid(*focus) == typeid(DataGrid)) static_cast<DataGrid*>(focus)->enterStep();
}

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

void TFrm_Hoofd::DBEditEnter(QWidget*) {}
void TFrm_Hoofd::DBEditExit(QWidget*) {}
void TFrm_Hoofd::DBEditKeyPressCijfers(QWidget*, QChar&) {}
void TFrm_Hoofd::DBEditKeyPressCijfersExtra(QWidget*, QChar&) {}

// The amounts of the overview are for reading: the focus goes on to the page control.
void TFrm_Hoofd::DBEdit20Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit21Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit10Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit12Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit6Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit7Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit8Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit16Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit9Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBLineEdit1Change(QWidget*) {}

namespace {

// Panels 1 and 2: the name of whom the window works for and which of the two that is.
void paintNamePanels(data::TDataModule1* dm, StatusBar& bar, int panel, const QRect& rect, QPainter& painter) {
    bar.setPanelOwnerDrawn(1, true);
    bar.setPanelOwnerDrawn(2, true);
    if (panel != 1 && panel != 2) return;
    const int aangever = entry::callState().Aangever;
    if (aangever != 1 && aangever != 2) return;
    QString text;
    if (panel == 1) {
        const engine::Field* name = nullptr;
        if (dm && dm->Tbl_Belastingplichtige.isOpen())
            name = aangever == 1 ? dm->Tbl_BelastingplichtigeCORRESP_NAAM : dm->Tbl_BelastingplichtigeP_NAAM;
        text = QStringLiteral(" ") + (name ? QString::fromStdString(name->asText()) : QString());
    } else {
        text = aangever == 1 ? QStringLiteral(" Bel.plichtige") : QStringLiteral(" Partner");
    }
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// Panel 3 carries the progress bar of the totals runs, laid exactly over it.
void placeProgressBar(QProgressBar& progress, StatusBar& bar, int panel, const QRect& rect) {
    if (panel != 3) return;
    bar.setPanelOwnerDrawn(3, true);
    const QRect target(rect.left(), rect.top(), rect.width(), bar.height() - 5);
    if (progress.geometry() != target) progress.setGeometry(target);
}

}  // namespace

void TFrm_Hoofd::StatusBar_InkomstenDrawPanel(StatusBar* sender, int panel, const QRect& rect, QPainter& painter) {
    paintNamePanels(dataModule_, *sender, panel, rect, painter);
    placeProgressBar(*ProgressBar_Inkomsten, *sender, panel, rect);
}

void TFrm_Hoofd::StatusBar_AftrekPostenDrawPanel(StatusBar* sender, int panel, const QRect& rect, QPainter& painter) {
    paintNamePanels(dataModule_, *sender, panel, rect, painter);
    placeProgressBar(*ProgressBar_Aftrekposten, *sender, panel, rect);
}

void TFrm_Hoofd::StatusBar_AandeelDrawPanel(StatusBar* sender, int panel, const QRect& rect, QPainter& painter) {
    paintNamePanels(dataModule_, *sender, panel, rect, painter);
}

void TFrm_Hoofd::StatusBar_OverzichtDrawPanel(StatusBar* sender, int panel, const QRect& rect, QPainter& painter) {
    paintNamePanels(dataModule_, *sender, panel, rect, painter);
    placeProgressBar(*ProgressBar1, *sender, panel, rect);
}

}  // namespace woning::ui
