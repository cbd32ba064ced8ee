// The handlers of TFrm_Hoofd's events that belong to no group of their own: the creation, the
// close command and the sum-line edits' change.
#include "entry/OpeningFlow.h"
#include "ui/Hoofd.h"
#include "ui/HoofdViewBinding.h"
#include "ui/SumLineDBEdit.h"

namespace woning::ui {

void TFrm_Hoofd::FormCreate() { entry::FormCreate(*this, *settings_); }

void TFrm_Hoofd::Afsluiten1Click(QObject*) {
    if (binding_) {
        binding_->saving().Afsluiten1Click();
    } else {
        closeWindow();
    }
}

// The line and sign of a sum are drawn white from the first change of the amount on.
void TFrm_Hoofd::DBLineEdit1Change(QWidget* sender) {
    if (auto* line = qobject_cast<TDBLineEdit*>(sender)) line->setLineColor(Qt::white);
}

}  // namespace woning::ui
