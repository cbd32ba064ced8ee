#pragma once

#include <QWidget>

namespace woning::ui {

// The tool bar: a coloured strip with a raised outer and a lowered inner edge on all four sides.
// Its buttons lie on clientArea(), inside the edges. A title drawn by drawTitle() is not part of
// the bar's own painting: the next resize of the bar wipes it, as a repaint of the classic bar
// would.
class ToolBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);

    QWidget* clientArea() const { return client_; }
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    // Draws text with its top-left corner at (x, y) in the given font and colour, on the bar's colour.
    void drawTitle(const QString& text, const QFont& font, const QColor& color, QPoint topLeft);
    void clearTitle();
    QString title() const { return title_; }

    static constexpr int edgeWidth = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* client_;
    QColor color_;
    QString title_;
    QFont titleFont_;
    QColor titleColor_;
    QPoint titleAt_;
};

}  // namespace woning::ui
