/*
 * Turns the form's tables into live widgets in one pass over the control table, then derives the
 * tab order from the same table. Each entry has its parent looked up by name among the widgets
 * already built, is made according to its kind, gets its font, focus policy and geometry, and is
 * handed to the scaler. A parent must therefore stand before its children, or the lookup throws
 * std::logic_error. The name-to-widget map ties the steps together: creation fills it, while
 * parent lookup and the tab chain read it.
 */
#include "ui/FormBuilder.h"

#include "ui/DataEdit.h"
#include "ui/DataGrid.h"
#include "ui/DataLookupCombo.h"
#include "ui/DataText.h"
#include "ui/FormScaler.h"
#include "ui/Label.h"
#include "ui/Memo.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"
#include "ui/Pictures.h"
#include "ui/SpeedButton.h"
#include "ui/StatusBar.h"
#include "ui/SumLineDBEdit.h"
#include "ui/ToolBar.h"

#include <QProgressBar>

#include <algorithm>
#include <stdexcept>

namespace woning::ui {

using namespace form;

// The size is set in pixels because FormScaler reads it back with pixelSize(), which gives -1 for
// a font sized in points. The pixel count must be above 0, since Qt ignores a smaller one.
QFont makeFont(const Font& font) {
    QFont f{QString::fromLatin1(font.family)};
    f.setPixelSize(font.pixels);
    f.setBold(font.bold);
    return f;
}

namespace {

Qt::Alignment toQt(Align a) {
    switch (a) {
    case Align::Right: return Qt::AlignRight;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

// Widgets take their text colour from different palette roles (labels WindowText, inputs Text,
// buttons ButtonText), so setting all three spares a case for each kind.
void setFontColor(QWidget& w, const QColor& color) {
    QPalette p = w.palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    w.setPalette(p);
}

// The background colour a control takes: its own, else its parent's.
QColor backgroundOf(const Control& c, QWidget& parent) {
    if (c.color != clDefault) return toQColor(c.color);
    // A panel got its own colour through this same function when it was made, so a chain of nested
    // panels with clDefault passes the nearest explicit colour inwards.
    if (auto* panel = qobject_cast<Panel*>(&parent)) return panel->color();
    return parent.palette().color(QPalette::Window);
}

// Good for one build() only, because the result is moved out of it. It keeps references to the
// form, client area and scaler, which must outlive it.
class Builder {
public:
    Builder(const Form& form, QWidget& client, FormScaler& scaler) : form_(form), client_(client), scaler_(scaler) {}

    BuiltForm build() {
        for (const Control& c : form_.controls) create(c);
        // Must follow the creation loop, since the chain finds its widgets by name. The loop below
        // links neighbours: a chain A, B, C gives the pairs (A, B) and (B, C), and a chain of one
        // or none gives no pair.
        built_.tabChain = tabChain(nullptr);
        for (std::size_t i = 1; i < built_.tabChain.size(); ++i)
            QWidget::setTabOrder(built_.tabChain[i - 1], built_.tabChain[i]);
        return std::move(built_);
    }

private:
    QWidget& parentOf(const Control& c) {
        if (!c.parent) return client_;
        QWidget* parent = built_.find(QString::fromLatin1(c.parent));
        if (!parent) throw std::logic_error(std::string("form: parent not yet created: ") + c.parent);
        // Controls on a tool bar are children of its client area, so the scaler later docks them
        // against that area and not against the whole bar.
        if (auto* toolBar = qobject_cast<ToolBar*>(parent)) return *toolBar->clientArea();
        return *parent;
    }

    // Sets only what is particular to a kind; create() adds what the kinds have in common.
    QWidget* make(const Control& c, QWidget& parent) {
        const QString caption = c.caption ? QString::fromUtf8(c.caption) : QString();
        switch (c.kind) {
        case Kind::ToolBar: {
            auto* bar = new ToolBar(&parent);
            bar->setColor(toQColor(c.color));
            return bar;
        }
        case Kind::SpeedButton: {
            auto* button = new SpeedButton(&parent);
            button->setPicture(transparentByBottomLeft(drawPicture(c.picture)));
            button->setOpaque(c.opaque);
            return button;
        }
        case Kind::PageControl: return new PageControl(&parent);
        case Kind::TabSheet: {
            auto* pages = qobject_cast<PageControl*>(&parent);
            if (!pages) throw std::logic_error("form: a tab sheet lies on a page control");
            auto* page = new QWidget;
            // A plain child widget does not paint its palette's background by itself, so without
            // this the Window colour set below would not show.
            page->setAutoFillBackground(true);
            QPalette p = page->palette();
            p.setColor(QPalette::Window, toQColor(clBtnFace));
            page->setPalette(p);
            pages->addTab(page, caption);
            return page;
        }
        case Kind::Panel: {
            auto* panel = new Panel(&parent);
            panel->setColor(backgroundOf(c, parent));
            panel->setBevels(c.bevels);
            panel->setCaption(caption, c.alignment);
            return panel;
        }
        case Kind::Label: {
            auto* label = new Label(&parent);
            label->setCaption(caption);
            return label;
        }
        case Kind::Memo: {
            auto* memo = new Memo(&parent);
            memo->setColors(toQColor(c.color), toQColor(c.font.colour));
            memo->setLines({caption});
            return memo;
        }
        case Kind::StatusBar: {
            auto* bar = new StatusBar(&parent);
            bar->setColor(toQColor(c.color));
            // The panels of all status bars share one table; those of this bar are picked by name
            // and keep their table order.
            for (const StatusPanel& p : form_.panels) {
                if (QString::fromLatin1(p.statusBar) == QString::fromLatin1(c.name))
                    bar->addPanel({p.ownerDrawn, p.width, {}});
            }
            return bar;
        }
        case Kind::ProgressBar: {
            auto* bar = new QProgressBar(&parent);
            bar->setRange(0, c.maximum);
            bar->setValue(0);
            bar->setTextVisible(false);
            return bar;
        }
        case Kind::DataGrid: {
            auto* grid = new DataGrid(&parent);
            std::vector<DataGridModel::Column> columns;
            for (const GridColumn& col : form_.columns) {
                if (QString::fromLatin1(col.grid) != QString::fromLatin1(c.name)) continue;
                // A width of 0 or less becomes 64, while 120 stays 120.
                columns.push_back({col.field, QString::fromUtf8(col.title), toQt(col.alignment),
                                   toQt(col.titleAlignment), col.width > 0 ? col.width : 64, toQColor(col.titleColor)});
            }
            grid->setColumns(std::move(columns));
            // The loop does not stop at a match, so the last title row for this grid wins.
            for (const GridTitle& t : form_.titles) {
                if (QString::fromLatin1(t.grid) != QString::fromLatin1(c.name)) continue;
                grid->setTitleFont(makeFont(t.font));
                grid->gridModel().setTitleTextColor(toQColor(t.font.colour));
            }
            QPalette p = grid->palette();
            p.setColor(QPalette::Base, toQColor(c.color));
            grid->setPalette(p);
            return grid;
        }
        case Kind::DataEdit:
        case Kind::SumLineEdit: {
            DataEdit* edit = nullptr;
            if (c.kind == Kind::SumLineEdit) {
                auto* line = new TDBLineEdit(&parent);
                line->setSettings(c.sumLine);
                edit = line;
            } else {
                edit = new DataEdit(&parent);
            }
            edit->setBorderless(c.borderless);
            // The text colour goes in here because create() skips setFontColor for edits. An edit
            // without a font of its own gets clWindowText.
            edit->setColors(backgroundOf(c, parent), c.font.family ? toQColor(c.font.colour) : toQColor(clWindowText));
            return edit;
        }
        case Kind::DataText: return new DataText(&parent);
        case Kind::DataLookupCombo: {
            auto* combo = new DataLookupCombo(&parent);
            QPalette p = combo->palette();
            p.setColor(QPalette::Base, toQColor(c.color));
            p.setColor(QPalette::Button, toQColor(c.color));
            combo->setPalette(p);
            return combo;
        }
        }
        // Every listed kind returns above, so only a value outside the switch gets here. Without a
        // default label, compilers can warn about a kind that was added but not handled.
        throw std::logic_error("form: unknown kind of control");
    }

    void create(const Control& c) {
        QWidget& parent = parentOf(c);
        QWidget* w = make(c, parent);
        w->setObjectName(QString::fromLatin1(c.name));
        // The font must be set before addControl below, which records its pixel size as the design
        // size for scaling.
        if (c.font.family) {
            w->setFont(makeFont(c.font));
            if (c.kind != Kind::DataEdit && c.kind != Kind::SumLineEdit && c.kind != Kind::Memo)
                setFontColor(*w, toQColor(c.font.colour));
        }
        // A tab sheet gets no geometry here and is not registered with the scaler; the controls
        // lying on it are.
        if (c.kind != Kind::TabSheet) {
            if (c.tabStop) {
                w->setFocusPolicy(Qt::StrongFocus);
            } else if (c.kind == Kind::Memo) {
                // A memo without a tab stop can still be focused by a click. Other controls
                // without one keep their class's own focus policy.
                w->setFocusPolicy(Qt::ClickFocus);
            }
            w->setGeometry(c.bounds.left, c.bounds.top, c.bounds.width, c.bounds.height);
            scaler_.addControl(*w, c.bounds, c.dock, c.font.family != nullptr);
            if (auto* grid = qobject_cast<DataGrid*>(w)) scaler_.addTitleFont(*grid);
        }
        // Names must be unique: a second insert under the same name replaces the first, and later
        // lookups find only the newer widget.
        built_.controls.insert(w->objectName(), w);
    }

    // Depth first: a parent's children by tab order (those without one in creation order, after).
    std::vector<QWidget*> tabChain(const char* parent) {
        std::vector<const Control*> children;
        for (const Control& c : form_.controls) {
            const bool same = parent == nullptr
                                  ? c.parent == nullptr
                                  : c.parent && QString::fromLatin1(c.parent) == QString::fromLatin1(parent);
            if (same) children.push_back(&c);
        }
        std::stable_sort(children.begin(), children.end(), [](const Control* a, const Control* b) {
            // A missing order counts as 1048576 and so sorts last: orders 2, -1, 0 become 0, 2,
            // -1. The stable sort keeps table order among equals.
            const int ka = a->tabOrder < 0 ? 1 << 20 : a->tabOrder;
            const int kb = b->tabOrder < 0 ? 1 << 20 : b->tabOrder;
            return ka < kb;
        });
        std::vector<QWidget*> chain;
        for (const Control* c : children) {
            // A control comes before its own children, and one without a tab stop contributes only
            // its children. With panel P (order 0, no tab stop) holding A (order 1) and B (order
            // 0), followed by grid G (order 1), the chain is B, A, G.
            if (c->tabStop) chain.push_back(built_.find(QString::fromLatin1(c->name)));
            std::vector<QWidget*> inner = tabChain(c->name);
            chain.insert(chain.end(), inner.begin(), inner.end());
        }
        return chain;
    }

    const Form& form_;
    QWidget& client_;
    FormScaler& scaler_;
    BuiltForm built_;
};

}  // namespace

BuiltForm buildForm(const Form& form, QWidget& clientArea, FormScaler& scaler) {
    return Builder(form, clientArea, scaler).build();
}

}  // namespace woning::ui
