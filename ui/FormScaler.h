#pragma once

#include "ui/FormTable.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <vector>

namespace woning::ui {

class DataGrid;

// The form-scaling kit of the window: it scales the form proportionally with its client area (the
// window's other events and its key preview are FormEvents'):
//   - create(): gives the client area its design size, places every registered control at its
//     design bounds and raises onCreate;
//   - whenever the client area's size changes: every registered control gets its design bounds
//     scaled by the ratio of the new to the design client width (left, width) and height (top,
//     height), rounded to whole pixels; docked controls follow their parent's edges (top and
//     bottom ones keep only their scaled height, a client one fills what is left); the window's
//     font, every control's own font and every grid's title font get their design pixel height
//     scaled by the height ratio, except while the client height is below 100 pixels, when fonts
//     keep their size; then onResize.
// Controls must be registered parents first, in creation order (docking follows that order).
class FormScaler : public QObject {
    Q_OBJECT
public:
    struct Events {
        std::function<void()> onCreate;
        std::function<void()> onResize;
    };

    FormScaler(QWidget& window, QWidget& clientArea, QSize designClient);

    void addControl(QWidget& control, const form::Rect& design, form::Dock dock, bool ownFont);
    void addTitleFont(DataGrid& grid);
    // The ratio-keeping option of the kit; the window keeps whatever size it is given either way.
    void setKeepRatio(bool keep) { keepRatio_ = keep; }
    bool keepRatio() const { return keepRatio_; }

    void create();
    // Scales when the client area's size differs from the size last scaled to; then onResize.
    void clientResized();
    // Places the controls again at the current scale (a parent's inner size changed), fonts
    // untouched; then onResize, so that what the resize handler corrects stays corrected.
    void relayout();

    QSize designClient() const { return design_; }
    QSize scaledClient() const { return applied_; }
    // The design bounds of a registered control; an empty rectangle for any other.
    QRect designBounds(const QWidget* control) const;

    Events events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> widget;
        QRect design;
        form::Dock dock;
        int designFontPixels;  // 0: the control uses its parent's font
    };

    void place(QSize client);
    void scaleFonts(QSize client);

    QWidget& window_;
    QWidget& client_;
    QSize design_;
    QSize applied_;
    int windowFontPixels_;
    std::vector<Entry> entries_;
    std::vector<std::pair<QPointer<DataGrid>, int>> titleFonts_;
    bool keepRatio_ = true;
};

// a * numerator / denominator rounded to the nearest whole number, halves away from zero.
int mulDiv(int a, int numerator, int denominator);

}  // namespace woning::ui
