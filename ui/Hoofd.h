#pragma once

#include <QDialog>

#include "data/WindowNotifications.h"
#include "entry/ModuleWindow.h"
#include "ui/QtDialogs.h"

namespace woning::ui {

// The module's main window: the data-entry form for one client's owner-occupied home.
class TFrm_Hoofd : public QDialog, public entry::ModuleWindow, public data::WindowNotifications {
    Q_OBJECT
public:
    explicit TFrm_Hoofd(QWidget* parent = nullptr);
    ~TFrm_Hoofd() override;

    data::Dialogs& dialogs() override { return dialogs_; }
    data::WindowNotifications& notifications() override { return *this; }
    void attachDataModule(data::TDataModule1& dataModule) override;
    // Runs the window modally; the modal result is 2 however the window is closed.
    int showModal() override;

    void newRow(engine::Dataset& dataset) override;
    void stateChanged(engine::Dataset& dataset, data::StatusBarId statusBar) override;
    void totalsStarted(data::TotalsRun run, int steps) override;
    void totalsStep(data::TotalsRun run) override;
    void totalsFinished(data::TotalsRun run) override;

private:
    QtDialogs dialogs_{this};
    data::TDataModule1* dataModule_ = nullptr;
};

}  // namespace woning::ui
