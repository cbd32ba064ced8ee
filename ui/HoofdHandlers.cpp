// The handlers of TFrm_Hoofd's events that belong to no group of their own: the creation, the
// close command and the sum-line edits' change, whose drawing comes with the sum-line edit.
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

void TFrm_Hoofd::DBLineEdit1Change(QWidget*) {}

}  // namespace woning::ui
