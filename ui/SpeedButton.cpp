#include "ui/SpeedButton.h"

#include "ui/Guard.h"

namespace woning::ui {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(this, &QToolButton::clicked, this, [this] {
        guarded(this, [this] {
            if (onClick) onClick(this);
        });
    });
}

void SpeedButton::setPicture(const QPixmap& picture) {
    setIcon(QIcon(picture));
    setIconSize(picture.size());
}

}  // namespace woning::ui
