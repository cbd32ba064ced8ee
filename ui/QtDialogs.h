#pragma once

#include "data/Dialogs.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace woning::ui {

// The module's messages as Qt message boxes, owned by (and centred on) the given window.
// The buttons read "OK", "Annuleren", "Ja" and "Nee" whatever Qt's translation; every box is
// titled as its owner's window (the application's name without one), and its text grows with the
// window's fonts where a text scale is given. A box never asks its owner for a native window id: Qt would
// then give every control of the owner a native window of its own.
class QtDialogs : public data::Dialogs {
public:
    explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }
    // How much larger than designed the owner's fonts are now; the boxes' text grows as much.
    void setTextScale(std::function<double()> scale) { textScale_ = std::move(scale); }

    bool confirm(const std::string& text) override;
    void information(const std::string& text) override;
    void warning(const std::string& text) override;
    // Also the standard error display of errors that no handler caught.
    void error(const std::string& text) override;
    void systemMessage(const std::string& text) override;

private:
    QString title() const;
    int run(QMessageBox::Icon icon, const QString& title, const std::string& text, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton);

    QPointer<QWidget> owner_;
    std::function<double()> textScale_;
};

}  // namespace woning::ui
