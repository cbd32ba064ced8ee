#pragma once

#include "ui/FormTable.h"

#include <QWidget>

namespace woning::ui {

// The toolkit's panel: a filled rectangle with an outer and an inner bevel and an optional
// caption. Children are placed relative to its top-left corner, bevels included.
class Panel : public QWidget {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return color_; }
    void setBevels(const form::Bevels& bevels);
    void setCaption(const QString& caption, form::Align alignment = form::Align::Center);
    QString caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    form::Bevels bevels_;
    QString caption_;
    form::Align alignment_ = form::Align::Center;
};

// Draws a bevel of the given kind and width just inside rect, which it shrinks by the width.
void drawBevel(class QPainter& painter, QRect& rect, form::Bevel bevel, int width, const QColor& face);

}  // namespace woning::ui
