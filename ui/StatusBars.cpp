// The status bars: the editing state in panel 0, the client's name and role in panels 1 and 2,
// and the progress bar of the totals runs over panel 3.
#include "ui/StatusBars.h"

#include "data/DataModule.h"
#include "engine/Dataset.h"
#include "entry/ModuleCallState.h"
#include "ui/Hoofd.h"
#include "ui/Label.h"
#include "ui/StatusBar.h"

#include <QPainter>
#include <QProgressBar>

namespace woning::ui {

namespace {

// The text of a status bar's first panel for a dataset state; null for a state without one.
const char* stateText(engine::DatasetState state) {
    switch (state) {
    case engine::DatasetState::Inactive:
    case engine::DatasetState::SetKey: return "Niet Actief";
    case engine::DatasetState::Browse: return "Bladeren";
    case engine::DatasetState::Edit: return "Wijzigen";
    case engine::DatasetState::Insert: return "Invoegen";
    case engine::DatasetState::CalcFields: return "Calc";
    }
    return nullptr;
}

// Panels 1 and 2: the name of whom the window works for and which of the two that is.
void paintNamePanels(data::TDataModule1* dm, StatusBar& bar, int panel, const QRect& rect, QPainter& painter) {
    bar.setPanelOwnerDrawn(1, true);
    bar.setPanelOwnerDrawn(2, true);
    if (panel != 1 && panel != 2) return;
    auto name = [dm](const engine::Field* field) {
        return dm && dm->Tbl_Belastingplichtige.isOpen() && field ? QString::fromStdString(field->asText()) : QString();
    };
    const QString text =
        namePanelText(entry::callState().Aangever, panel, name(dm ? dm->Tbl_BelastingplichtigeCORRESP_NAAM : nullptr),
                      name(dm ? dm->Tbl_BelastingplichtigeP_NAAM : nullptr));
    if (text.isEmpty()) return;
    painter.setPen(Qt::black);
    // A scaled font is wider than the design's, and the panels keep their share of the window:
    // the text is narrowed to its panel, a pixel clear of the next, rather than cut off.
    drawFittedText(painter, rect.adjusted(0, 0, -1, 0), text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine);
}

// Panel 3 carries the progress bar of the totals runs, laid exactly over it.
void placeProgressBar(QProgressBar& progress, StatusBar& bar, int panel, const QRect& rect) {
    if (panel != 3) return;
    bar.setPanelOwnerDrawn(3, true);
    const QRect target(rect.left(), rect.top(), rect.width(), bar.height() - 5);
    if (progress.geometry() != target) progress.setGeometry(target);
}

}  // namespace

QString namePanelText(int aangever, int panel, const QString& declarantName, const QString& partnerName) {
    if (aangever != 1 && aangever != 2) return {};
    if (panel == 1) return QStringLiteral(" ") + (aangever == 1 ? declarantName : partnerName);
    if (panel == 2) return aangever == 1 ? QStringLiteral(" Bel.plichtige") : QStringLiteral(" Partner");
    return {};
}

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

void TFrm_Hoofd::stateChanged(engine::Dataset& dataset, data::StatusBarId id) {
    // The overview's bar shows no state; a state without a text leaves the panel as it was.
    StatusBar* bar = statusBar(id);
    const char* text = stateText(dataset.state());
    if (!bar || !text || id == data::StatusBarId::Overzicht || bar->panelCount() == 0) return;
    bar->setPanelText(0, QString::fromLatin1(text));
}

}  // namespace woning::ui
