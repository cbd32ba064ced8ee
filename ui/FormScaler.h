#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "ui/FormTable.h"

namespace woning::ui {

class DataGrid;

// The form-scaling kit of the window. It raises the window's events in the kit's own names and
// scales the form with its client area:
//   - create(): gives the client area its design size, places every registered control at its
//     design bounds and raises onCreate;
//   - whenever the client area's size changes: every registered control gets its design bounds
//     scaled by the ratio of the new to the design client width (left, width) and height (top,
//     height), rounded to whole pixels; docked controls follow their parent's edges (top and
//     bottom ones keep only their scaled height, a client one fills what is left); the window's
//     font, every control's own font and every grid's title font get their design pixel height
//     scaled by the height ratio, except while the client height is below 100 pixels, when fonts
//     keep their size; then onResize;
//   - the window's show, activation, close query and close as onShow, onActivate, onCloseQuery
//     (which may refuse) and onClose;
//   - key preview: while the window is shown, every key pressed in it is first given to onKeyDown
//     (which may clear the key) and, when it types a character, to onKeyPress (which may replace
//     the character or discard it with the null character), before the focused control sees it.
//     Menu shortcuts fire before the preview and never reach it. An error in a preview handler
//     ends the key's handling. The preview watches the whole application only while the window
//     is shown: a hidden window (one kept after its call) costs other windows nothing per event.
// Each of the window's own events raises its kit event once.
// Controls must be registered parents first, in creation order (docking follows that order).
class FormScaler : public QObject {
    Q_OBJECT
public:
    struct Events {
        std::function<void()> onCreate;
        std::function<void()> onShow;
        std::function<void()> onActivate;
        std::function<void(int& key, Qt::KeyboardModifiers modifiers)> onKeyDown;
        std::function<void(QChar& key)> onKeyPress;
        std::function<void()> onResize;
        std::function<void(bool& canClose)> onCloseQuery;
        std::function<void()> onClose;
    };

    FormScaler(QWidget& window, QWidget& clientArea, QSize designClient);
    ~FormScaler() override;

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
    // True while the key preview watches the application's events (the window is shown).
    bool keyPreviewInstalled() const { return previewInstalled_; }

    Events events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class KeyPreview;
    struct Entry {
        QPointer<QWidget> widget;
        QRect design;
        form::Dock dock;
        int designFontPixels;  // 0: the control uses its parent's font
    };

    void place(QSize client);
    void scaleFonts(QSize client);
    bool previewKey(QObject* receiver, class QKeyEvent* event);
    void setPreview(bool on);

    QWidget& window_;
    QWidget& client_;
    QSize design_;
    QSize applied_;
    int windowFontPixels_;
    std::vector<Entry> entries_;
    std::vector<std::pair<QPointer<DataGrid>, int>> titleFonts_;
    bool keepRatio_ = true;
    // The application-wide filter of the key preview; installed only while the window is shown.
    std::unique_ptr<KeyPreview> preview_;
    bool previewInstalled_ = false;
};

// a * numerator / denominator rounded to the nearest whole number, halves away from zero.
int mulDiv(int a, int numerator, int denominator);

}  // namespace woning::ui
