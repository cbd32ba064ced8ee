#pragma once

#include "data/Dialogs.h"

#include <QPointer>
#include <QWidget>

namespace woning::ui {

// The module's messages as Qt message boxes, owned by (and centred on) the given window.
// The buttons read "OK", "Annuleren", "Ja" and "Nee" whatever Qt's translation; the title of the
// titled boxes is the application's. A box never asks its owner for a native window id: Qt would
// then give every control of the owner a native window of its own.
class QtDialogs : public data::Dialogs {
public:
    explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    bool confirm(const std::string& text) override;
    void information(const std::string& text) override;
    void warning(const std::string& text) override;
    // Also the standard error display of errors that no handler caught.
    void error(const std::string& text) override;
    void systemMessage(const std::string& text) override;

private:
    QPointer<QWidget> owner_;
};

}  // namespace woning::ui
