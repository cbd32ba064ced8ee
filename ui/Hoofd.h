#pragma once

#include <QDialog>

#include "entry/ModuleWindow.h"

namespace woning::ui {

// The module's main window: the data-entry form for one client's owner-occupied home.
class TFrm_Hoofd : public QDialog, public entry::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_Hoofd(QWidget* parent = nullptr);
    ~TFrm_Hoofd() override;

    void attachDataModule(data::TDataModule1& dataModule) override;
    // Runs the window modally; the modal result is 2 however the window is closed.
    int showModal() override;

private:
    data::TDataModule1* dataModule_ = nullptr;
};

}  // namespace woning::ui
