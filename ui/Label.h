#pragma once

#include <QWidget>

namespace woning::ui {

// The toolkit's label: a caption drawn in its font and font colour over its parent's background.
// Trailing blanks belong to the caption. When a substituted font is wider than the designed one,
// the caption is drawn narrowed to the label's width rather than cut off; when its lines are
// taller than the label (a scaled font in a label the layout keeps at 18 pixels), the caption is
// drawn in the largest size of the font that fits, so that no descender of g, j or p is cut.
class Label : public QWidget {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    void setFontColor(const QColor& color);
    // The font the caption is drawn in: the label's own, made smaller where it is too tall.
    QFont paintFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

// Draws text left-aligned and vertically from the top of rect, narrowed (never widened) so that
// it fits rect's width together with its trailing blanks.
void drawFittedText(class QPainter& painter, const QRect& rect, const QString& text, int flags);

}  // namespace woning::ui
