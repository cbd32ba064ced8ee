#pragma once

#include "ui/DataEdit.h"
#include "ui/FormTable.h"

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace woning::ui {

// TDBLineEdit: a data edit that writes an addition the way it is done on paper: a line under
// itself and a sign (a "+") to its right, both on its parent's surface and outside its own
// rectangle. Apart from that drawing it is the data edit, with its editing, binding and events.
//
// Geometry, with left, right (left + width) and bottom (top + height) its bounds in the parent:
// the line runs from (left + 2, bottom + LineAfstand) up to, not including, x right + 6, LineDikte
// pixels thick (0 and 1 both give one pixel; thicker lines are centred on that y); the sign's
// top-left corner lies at (right + 12, bottom - SignHeight), drawn in the application's default
// typeface at SignSize points in LineColor on a filled cell of the sign background. An empty sign
// draws nothing.
//
// Setting one of LineAfstand, Sign, SignSize, SignHeight, LineColor or LineDikte only stores it:
// the drawing follows at the control's next paint. The sign background is black at creation and
// takes the parent's colour at every drawing when the parent is a window or exactly a Panel (not
// a class derived from it); on any other parent it keeps its last colour.
//
// How the drawing reaches the parent: a widget may paint only itself inside its own paint event,
// so the parent's paint draws it. The first sum-line edit on a parent hooks that parent's paint
// events; the hook lets the parent paint itself whole and then draws the line and sign of every
// visible sum-line edit on it over that, before Qt paints the children on top as always. The
// edit's own paint compares what it would draw now with what was last drawn for it and, when
// they differ (a setting, its bounds, its visibility), asks the parent to repaint the old and the
// new place, so a move or resize leaves no trace behind.
class TDBLineEdit : public DataEdit {
    Q_OBJECT
    Q_PROPERTY(int LineAfstand READ lineAfstand WRITE setLineAfstand)
    Q_PROPERTY(QString Sign READ sign WRITE setSign)
    Q_PROPERTY(int SignSize READ signSize WRITE setSignSize)
    Q_PROPERTY(int SignHeight READ signHeight WRITE setSignHeight)
    Q_PROPERTY(QColor LineColor READ lineColor WRITE setLineColor)
    Q_PROPERTY(int LineDikte READ lineDikte WRITE setLineDikte)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
public:
    explicit TDBLineEdit(QWidget* parent = nullptr);

    int lineAfstand() const { return lineAfstand_; }
    void setLineAfstand(int pixels) { lineAfstand_ = pixels; }
    QString sign() const { return sign_; }
    void setSign(const QString& sign) { sign_ = sign; }
    int signSize() const { return signSize_; }
    void setSignSize(int points) { signSize_ = points; }
    int signHeight() const { return signHeight_; }
    void setSignHeight(int pixels) { signHeight_ = pixels; }
    QColor lineColor() const { return lineColor_; }
    void setLineColor(const QColor& color) { lineColor_ = color; }
    int lineDikte() const { return lineDikte_; }
    void setLineDikte(int pixels) { lineDikte_ = pixels; }
    // The edit's own background, as on any data edit.
    QColor color() const { return backgroundColor(); }
    void setColor(const QColor& color) { setColors(color, textColor()); }
    // The six drawing settings at once, as the form declares them.
    void setSettings(const form::SumLine& settings);

    QColor signBackground() const { return signBackground_; }

    // Where the line and the sign lie on the parent as the settings and bounds stand now; the
    // sign's rectangle is empty for an empty sign.
    QRect lineRect() const;
    QRect signRect() const;

    // Draws line and sign with a painter on the parent's surface (parent coordinates); first
    // takes the sign background from a window or plain panel parent. exposed: the part of the
    // parent being painted; the drawing counts as done only where it was wholly inside it.
    void drawSumLine(QPainter& painter, const QRegion& exposed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Drawing {
        QRect line;
        QRect sign;
        QColor color;
        QColor background;
        QString text;
        int points = 0;
        bool operator==(const Drawing&) const = default;
    };
    Drawing wanted() const;
    QFont signFont() const;
    void takeSignBackground();
    void hookParent();
    // Asks the parent to repaint where the drawing was and where it goes.
    void refreshParent();

    int lineAfstand_ = 30;
    QString sign_;
    int signSize_ = 10;
    int signHeight_ = 10;
    QColor lineColor_{Qt::white};
    int lineDikte_ = 1;
    QColor signBackground_{Qt::black};
    Drawing drawn_;
    bool hasDrawn_ = false;
};

}  // namespace woning::ui
