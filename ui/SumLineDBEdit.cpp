/*
 * Draws a line and a sign for an edit on its parent's surface, outside the edit's own rectangle. A
 * filter on the parent's paint events calls drawSumLine for each visible edit, which records in
 * drawn_ what it put there. The edit's own paint compares that record with wanted() and asks the
 * parent to repaint when they differ. Moves, resizes and changes of parent feed the same
 * comparison, while hiding clears the drawing directly.
 */
#include "ui/SumLineDBEdit.h"

#include "ui/Colours.h"
#include "ui/Panel.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <optional>
#include <typeinfo>

namespace woning::ui {

namespace {

// The paint hook of one parent: the parent paints itself whole first, then the line and sign of
// each of its visible sum-line edits go over it. Returning true keeps Qt from painting the
// parent a second time.
class SumLineSurface : public QObject {
public:
    // The parent widget owns the filter, so both go together. The object name is the mark by which
    // hookParent recognises a parent that already has one.
    explicit SumLineSurface(QWidget& surface) : QObject(&surface) {
        setObjectName(QStringLiteral("SumLineSurface"));
        surface.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || watched != parent()) return false;
        auto* surface = static_cast<QWidget*>(watched);
        // Calling event() directly goes past the event filters, so this does not come back here.
        // The cast is needed because QWidget declares event() protected while QObject has it
        // public.
        static_cast<QObject*>(surface)->event(event);
        const QRegion exposed = static_cast<QPaintEvent*>(event)->region();
        QPainter painter(surface);
        // Direct children only: the edits give their rectangles in the coordinates of their
        // immediate parent.
        for (TDBLineEdit* edit : surface->findChildren<TDBLineEdit*>(Qt::FindDirectChildrenOnly)) {
            if (edit->isVisibleTo(surface)) edit->drawSumLine(painter, exposed);
        }
        return true;
    }
};

// The colour a sign background takes from its parent: only a window's, or a plain panel's.
std::optional<QColor> parentColour(const QWidget* parent) {
    if (!parent) return std::nullopt;
    if (typeid(*parent) == typeid(Panel)) return static_cast<const Panel*>(parent)->color();
    if (parent->isWindow()) return parent->palette().color(QPalette::Window);
    return std::nullopt;
}

}  // namespace

TDBLineEdit::TDBLineEdit(QWidget* parent) : DataEdit(parent) {
    setColors(toQColor(clWindow), textColor());
    hookParent();
}

void TDBLineEdit::setSettings(const form::SumLine& settings) {
    lineAfstand_ = settings.lineAfstand;
    // A null sign is stored as an empty one, which draws nothing.
    sign_ = QString::fromUtf8(settings.sign ? settings.sign : "");
    signSize_ = settings.signSize;
    signHeight_ = settings.signHeight;
    lineColor_ = toQColor(settings.lineColor);
    lineDikte_ = settings.lineDikte;
}

// For an edit at (100, 50) of 80 by 20 with distance 30 and thickness 3, the line starts at x 102,
// ends before 186 and is centred on y 100: the rectangle is (102, 99), 84 wide and 3 high.
QRect TDBLineEdit::lineRect() const {
    const QRect bounds = geometry();
    const int left = bounds.x() + 2;
    const int end = bounds.x() + bounds.width() + 6;
    const int thickness = qMax(1, lineDikte_);
    const int y = bounds.y() + bounds.height() + lineAfstand_;
    if (end <= left) return {};
    return QRect(left, y - thickness / 2, end - left, thickness);
}

QFont TDBLineEdit::signFont() const {
    QFont font = QApplication::font();
    font.setPointSize(qMax(1, signSize_));
    return font;
}

QRect TDBLineEdit::signRect() const {
    if (sign_.isEmpty()) return {};
    const QRect bounds = geometry();
    // Measured for the parent, the device the sign is painted on, so the cell fits the text at
    // that device's resolution.
    const QFontMetrics metrics(signFont(), parentWidget() ? static_cast<QPaintDevice*>(parentWidget()) : nullptr);
    return QRect(bounds.x() + bounds.width() + 12, bounds.y() + bounds.height() - signHeight_,
                 metrics.horizontalAdvance(sign_), metrics.height());
}

// The parent's colour is looked up without being stored, so a changed parent background also
// counts as a difference from drawn_.
TDBLineEdit::Drawing TDBLineEdit::wanted() const {
    return {lineRect(), signRect(), lineColor_, parentColour(parentWidget()).value_or(signBackground_),
            sign_,      signSize_};
}

void TDBLineEdit::takeSignBackground() {
    if (const auto colour = parentColour(parentWidget())) signBackground_ = *colour;
}

void TDBLineEdit::drawSumLine(QPainter& painter, const QRegion& exposed) {
    takeSignBackground();
    const Drawing now = wanted();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(now.line, now.color);
    if (!now.text.isEmpty()) {
        painter.fillRect(now.sign, now.background);
        painter.setFont(signFont());
        painter.setPen(now.color);
        painter.drawText(now.sign, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, now.text);
    }
    painter.restore();
    const QRegion place = QRegion(now.line) + QRegion(now.sign);
    // Painting outside the exposed region is clipped away. A partly exposed drawing is therefore
    // not recorded, and the edit's next paint still compares with the earlier record.
    if ((place - exposed).isEmpty()) {
        drawn_ = now;
        hasDrawn_ = true;
    }
}

void TDBLineEdit::refreshParent() {
    QWidget* parent = parentWidget();
    if (!parent) return;
    const Drawing now = wanted();
    QRegion place = QRegion(now.line) + QRegion(now.sign);
    // The old place is included so that the parent paints over the previous line and sign.
    if (hasDrawn_) place += QRegion(drawn_.line) + QRegion(drawn_.sign);
    if (!place.isEmpty()) parent->update(place);
}

void TDBLineEdit::paintEvent(QPaintEvent* event) {
    DataEdit::paintEvent(event);
    // The parent draws the line and sign; it is asked again only when they would change, so the
    // two paints do not keep each other going.
    if (!hasDrawn_ || wanted() != drawn_) refreshParent();
}

void TDBLineEdit::moveEvent(QMoveEvent* event) {
    DataEdit::moveEvent(event);
    // Qt may move a widget without painting it again; the update brings on the paint in which the
    // comparison is made.
    update();
}

void TDBLineEdit::resizeEvent(QResizeEvent* event) {
    DataEdit::resizeEvent(event);
    update();
}

void TDBLineEdit::hideEvent(QHideEvent* event) {
    DataEdit::hideEvent(event);
    // Clears the place last drawn, which may differ from the place the current settings give.
    // Dropping the record makes the edit ask for its drawing again once it is shown.
    if (hasDrawn_ && parentWidget()) parentWidget()->update(QRegion(drawn_.line) + QRegion(drawn_.sign));
    hasDrawn_ = false;
}

bool TDBLineEdit::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        // The constructor hooked only the first parent. The record is dropped because its
        // rectangles are in the former parent's coordinates.
        hookParent();
        hasDrawn_ = false;
    }
    return DataEdit::event(event);
}

void TDBLineEdit::hookParent() {
    QWidget* parent = parentWidget();
    // One filter serves all the sum-line edits on a parent, so later ones find it and add none.
    if (!parent || parent->findChild<QObject*>(QStringLiteral("SumLineSurface"), Qt::FindDirectChildrenOnly)) return;
    new SumLineSurface(*parent);
}

}  // namespace woning::ui
