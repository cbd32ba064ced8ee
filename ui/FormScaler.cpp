/*
 * Keeps each control's design bounds and font size and computes the current ones from them
 * whenever the client area changes size. Registration comes first, then create() lays the form out
 * at design size; after that, Resize events caught by the event filter drive clientResized().
 * Scaling starts from the design values each time, so rounding errors do not build up.
 */
#include "ui/FormScaler.h"

#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/SelfLayout.h"

#include <QEvent>

namespace woning::ui {

// Adds half the denominator before dividing: 5 * 3 / 2 gives (15 + 1) / 2 = 8, and -5 gives -8.
// The product is 64-bit so that it cannot overflow, a zero denominator yields 0, and a negative
// one is not provided for.
int mulDiv(int a, int numerator, int denominator) {
    if (denominator == 0) return 0;
    const long long product = static_cast<long long>(a) * numerator;
    const long long half = denominator / 2;
    const long long q = product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return static_cast<int>(q);
}

namespace {

QFont withPixels(QFont font, int pixels) {
    font.setPixelSize(qMax(1, pixels));
    return font;
}

}  // namespace

FormScaler::FormScaler(QWidget& window, QWidget& clientArea, QSize designClient)
    : QObject(&window), window_(window), client_(clientArea), design_(designClient) {
    setObjectName(QStringLiteral("GTDBForm1"));
    // This is -1 when the window's font is sized in points, and scaleFonts() then leaves that font
    // alone.
    windowFontPixels_ = window.font().pixelSize();
    client_.installEventFilter(this);
}

void FormScaler::addControl(QWidget& control, const form::Rect& design, form::Dock dock, bool ownFont) {
    entries_.push_back({&control, QRect(design.left, design.top, design.width, design.height), dock,
                        ownFont ? control.font().pixelSize() : 0});
}

void FormScaler::addTitleFont(DataGrid& grid) { titleFonts_.emplace_back(&grid, grid.titleFont().pixelSize()); }

QRect FormScaler::designBounds(const QWidget* control) const {
    for (const Entry& e : entries_) {
        if (e.widget == control) return e.design;
    }
    return {};
}

void FormScaler::create() {
    client_.resize(design_);
    // A Resize event that arrives later with this same size is then ignored by clientResized().
    applied_ = design_;
    place(design_);
    if (events.onCreate) guarded(&window_, events.onCreate);
}

void FormScaler::clientResized() {
    const QSize now = client_.size();
    if (now == applied_ || now.isEmpty()) return;
    // Fonts go first so that controls laying out their own children in place() already have the
    // new size.
    if (now.height() >= 100) scaleFonts(now);
    applied_ = now;
    place(now);
    if (events.onResize) guarded(&window_, events.onResize);
}

// Needs create() to have run, since applied_ is not a valid size before that.
void FormScaler::relayout() {
    place(applied_);
    if (events.onResize) guarded(&window_, events.onResize);
}

void FormScaler::scaleFonts(QSize client) {
    const int h = client.height();
    const int dh = design_.height();
    if (windowFontPixels_ > 0) window_.setFont(withPixels(window_.font(), mulDiv(windowFontPixels_, h, dh)));
    for (const Entry& e : entries_) {
        if (!e.widget || e.designFontPixels <= 0) continue;
        // With a design height of 600 and a client height of 900, a 13 pixel font becomes 19.5,
        // rounded to 20.
        e.widget->setFont(withPixels(e.widget->font(), mulDiv(e.designFontPixels, h, dh)));
    }
    for (const auto& [grid, pixels] : titleFonts_) {
        if (grid && pixels > 0) grid->setTitleFont(withPixels(grid->titleFont(), mulDiv(pixels, h, dh)));
    }
}

void FormScaler::place(QSize client) {
    const int w = client.width();
    const int h = client.height();
    // Position and size are rounded separately: from width 400 to 500, left 10 and width 30 become
    // 13 and 38, ending at 51 rather than 50.
    auto scaled = [&](const QRect& d) {
        return QRect(mulDiv(d.left(), w, design_.width()), mulDiv(d.top(), h, design_.height()),
                     mulDiv(d.width(), w, design_.width()), mulDiv(d.height(), h, design_.height()));
    };
    // Parents in the order they first appear; each one's bounds are final before its children
    // are placed, because the table lists parents first.
    std::vector<QWidget*> parents;
    for (const Entry& e : entries_) {
        QWidget* p = e.widget ? e.widget->parentWidget() : nullptr;
        if (p && std::find(parents.begin(), parents.end(), p) == parents.end()) parents.push_back(p);
    }
    for (QWidget* parent : parents) {
        // The space still free; docked controls cut from it, so top and bottom are handled before
        // client.
        QRect area = parent->rect();
        for (form::Dock pass : {form::Dock::Top, form::Dock::Bottom, form::Dock::Client, form::Dock::None}) {
            for (const Entry& e : entries_) {
                if (!e.widget || e.widget->parentWidget() != parent || e.dock != pass) continue;
                QRect r = scaled(e.design);
                switch (e.dock) {
                case form::Dock::Top:
                    r = QRect(area.left(), area.top(), area.width(), r.height());
                    area.setTop(area.top() + r.height());
                    break;
                case form::Dock::Bottom:
                    // QRect's bottom() is top + height - 1, hence the + 1. In a height of 400, a
                    // top control of 30 and a bottom one of 20 (starting at 380) leave 30 to 379
                    // for the client.
                    r = QRect(area.left(), area.bottom() + 1 - r.height(), area.width(), r.height());
                    area.setBottom(area.bottom() - r.height());
                    break;
                case form::Dock::Client: r = area; break;
                case form::Dock::None: break;
                }
                e.widget->setGeometry(r);
                // Called even when the geometry did not change, as can happen in relayout().
                if (auto* self = dynamic_cast<SelfLayout*>(e.widget.data())) self->layoutChildren();
            }
        }
    }
}

bool FormScaler::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &client_ && event->type() == QEvent::Resize) clientResized();
    return false;
}

}  // namespace woning::ui
