#pragma once

#include "ui/ControlEvents.h"

#include <QToolButton>

namespace woning::ui {

// The toolkit's flat speed button: a picture, raised only while the mouse is over it, never a
// tab stop and never taking the focus from the control the user works in.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    // An opaque button fills its rectangle with the button face; a transparent one (the default)
    // shows its parent through it.
    void setOpaque(bool opaque);
    bool isOpaque() const { return autoFillBackground(); }
    NotifyEvent onClick;
};

}  // namespace woning::ui
