#include "ui/FormScaler.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

#include "ui/ControlEvents.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/SelfLayout.h"

namespace woning::ui {

int mulDiv(int a, int numerator, int denominator) {
    if (denominator == 0) return 0;
    const long long product = static_cast<long long>(a) * numerator;
    const long long half = denominator / 2;
    const long long q = product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return static_cast<int>(q);
}

namespace {

int keyOfCharacter(QChar ch) {
    switch (ch.unicode()) {
    case 13: return Qt::Key_Return;
    case 9: return Qt::Key_Tab;
    case 8: return Qt::Key_Backspace;
    case 27: return Qt::Key_Escape;
    default: return 0;
    }
}

QFont withPixels(QFont font, int pixels) {
    font.setPixelSize(qMax(1, pixels));
    return font;
}

}  // namespace

// Sees every event of the application before its receiver, and looks only at keys. Kept apart
// from the kit's filter on the window so that the window's own events (show, activation, close)
// reach the kit once, through that filter, and not a second time through this one.
class FormScaler::KeyPreview : public QObject {
public:
    explicit KeyPreview(FormScaler& scaler) : scaler_(scaler) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || deliveringInternalKey()) return false;
        return scaler_.previewKey(watched, static_cast<QKeyEvent*>(event));
    }

private:
    FormScaler& scaler_;
};

FormScaler::FormScaler(QWidget& window, QWidget& clientArea, QSize designClient)
    : QObject(&window),
      window_(window),
      client_(clientArea),
      design_(designClient),
      preview_(std::make_unique<KeyPreview>(*this)) {
    setObjectName(QStringLiteral("GTDBForm1"));
    windowFontPixels_ = window.font().pixelSize();
    window_.installEventFilter(this);
    client_.installEventFilter(this);
}

FormScaler::~FormScaler() { setPreview(false); }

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
    applied_ = design_;
    place(design_);
    if (events.onCreate) guarded(&window_, events.onCreate);
}

void FormScaler::clientResized() {
    const QSize now = client_.size();
    if (now == applied_ || now.isEmpty()) return;
    if (now.height() >= 100) scaleFonts(now);
    applied_ = now;
    place(now);
    if (events.onResize) guarded(&window_, events.onResize);
}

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
        e.widget->setFont(withPixels(e.widget->font(), mulDiv(e.designFontPixels, h, dh)));
    }
    for (const auto& [grid, pixels] : titleFonts_) {
        if (grid && pixels > 0) grid->setTitleFont(withPixels(grid->titleFont(), mulDiv(pixels, h, dh)));
    }
}

void FormScaler::place(QSize client) {
    const int w = client.width();
    const int h = client.height();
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
                    r = QRect(area.left(), area.bottom() + 1 - r.height(), area.width(), r.height());
                    area.setBottom(area.bottom() - r.height());
                    break;
                case form::Dock::Client: r = area; break;
                case form::Dock::None: break;
                }
                e.widget->setGeometry(r);
                if (auto* self = dynamic_cast<SelfLayout*>(e.widget.data())) self->layoutChildren();
            }
        }
    }
}

void FormScaler::setPreview(bool on) {
    if (on == previewInstalled_ || !qApp) return;
    previewInstalled_ = on;
    if (on) {
        qApp->installEventFilter(preview_.get());
    } else {
        qApp->removeEventFilter(preview_.get());
    }
}

bool FormScaler::previewKey(QObject* receiver, QKeyEvent* event) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || widget->window() != &window_) return false;
    // A key travels up the parents when a control leaves it; only its first receiver counts.
    QWidget* focus = QApplication::focusWidget();
    const bool first = focus ? widget == focus : widget == &window_;
    if (!first) return false;

    int key = event->key();
    if (events.onKeyDown && key != 0) {
        if (!guarded(&window_, [&] { events.onKeyDown(key, event->modifiers()); })) return true;
        if (key == 0) return true;
    }
    const QChar typed = typedCharacter(event->key(), event->text());
    if (typed.isNull() || !events.onKeyPress) return false;
    QChar ch = typed;
    if (!guarded(&window_, [&] { events.onKeyPress(ch); })) return true;
    if (ch.isNull()) return true;
    if (ch == typed) return false;
    // The control sees the character the preview made of it.
    QKeyEvent replaced(QEvent::KeyPress, keyOfCharacter(ch), event->modifiers(), QString(ch));
    deliverInternalKey(*receiver, replaced);
    return true;
}

bool FormScaler::eventFilter(QObject* watched, QEvent* event) {
    // Keys, the window's own included, are the preview's.
    if (event->type() == QEvent::KeyPress) return false;
    if (watched == &client_) {
        if (event->type() == QEvent::Resize) clientResized();
        return false;
    }
    if (watched != &window_) return false;
    switch (event->type()) {
    case QEvent::Show:
        setPreview(true);
        if (!event->spontaneous() && events.onShow) guarded(&window_, events.onShow);
        break;
    case QEvent::Hide: setPreview(false); break;
    case QEvent::WindowActivate:
        if (events.onActivate) guarded(&window_, events.onActivate);
        break;
    case QEvent::Close: {
        auto* close = static_cast<QCloseEvent*>(event);
        if (events.onCloseQuery) {
            bool canClose = true;
            if (!guarded(&window_, [&] { events.onCloseQuery(canClose); }) || !canClose) {
                close->ignore();
                return true;
            }
        }
        if (events.onClose) guarded(&window_, events.onClose);
        break;
    }
    default: break;
    }
    return false;
}

}  // namespace woning::ui
