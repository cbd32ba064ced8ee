#pragma once

#include "ui/FormTable.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <vector>

namespace woning::ui {

class FormScaler;

// The controls of a built form by name, and the window's tab order.
struct BuiltForm {
    QHash<QString, QWidget*> controls;
    // Every control that can take the focus by Tab, in the order Tab visits them.
    std::vector<QWidget*> tabChain;

    QWidget* find(const QString& name) const { return controls.value(name, nullptr); }
    template <class T>
    T* find(const QString& name) const {
        return qobject_cast<T*>(find(name));
    }
};

// Creates the controls of the form's tables on the client area: each with its name, parent,
// design bounds, caption, font (pixel height), colours, focus policy, grid columns and status
// panels; registers each with the scaler (parents first) and sets Qt's tab order to the form's:
// depth first through the parents, every parent's children by their tab order. Data bindings
// and events are left to the window.
BuiltForm buildForm(const form::Form& form, QWidget& clientArea, FormScaler& scaler);

// The font a table entry describes.
class QFont makeFont(const form::Font& font);

}  // namespace woning::ui
