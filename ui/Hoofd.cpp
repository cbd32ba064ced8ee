#include "ui/Hoofd.h"

namespace woning::ui {

namespace {
constexpr int designClientWidth = 634;
constexpr int designClientHeight = 425;
constexpr int modalResultCancel = 2;
}  // namespace

TFrm_Hoofd::TFrm_Hoofd(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Frm_Hoofd"));
    setWindowTitle(QStringLiteral("Eigen Woning"));
    setFixedSize(designClientWidth, designClientHeight);
}

TFrm_Hoofd::~TFrm_Hoofd() = default;

void TFrm_Hoofd::attachDataModule(data::TDataModule1& dataModule) { dataModule_ = &dataModule; }

int TFrm_Hoofd::showModal() {
    exec();
    // The caller only ever sees "cancel": the window saves its own work before it closes.
    return modalResultCancel;
}

void TFrm_Hoofd::newRow(engine::Dataset&) {}
void TFrm_Hoofd::stateChanged(engine::Dataset&, data::StatusBarId) {}
void TFrm_Hoofd::totalsStarted(data::TotalsRun, int) {}
void TFrm_Hoofd::totalsStep(data::TotalsRun) {}
void TFrm_Hoofd::totalsFinished(data::TotalsRun) {}

}  // namespace woning::ui
