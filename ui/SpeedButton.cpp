/*
 * Sets up a flat, icon-only tool button and hands its clicks to an optional handler, run through
 * the guard.
 */
#include "ui/SpeedButton.h"

#include "ui/Colours.h"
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
    // The icon takes the picture's own size; otherwise the style's default size would apply.
    setIconSize(picture.size());
}

}  // namespace woning::ui

namespace woning::ui {

void SpeedButton::setOpaque(bool opaque) {
    setAutoFillBackground(opaque);
    // Switching back only stops the fill; palette colours set earlier stay.
    if (!opaque) return;
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(clBtnFace));
    p.setColor(QPalette::Button, toQColor(clBtnFace));
    setPalette(p);
}

}  // namespace woning::ui
