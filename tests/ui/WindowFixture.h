#pragma once

#include "HoofdFixture.h"
#include "data/TotalsMarks.h"
#include "support/ScriptedPlatform.h"
#include "ui/DataGrid.h"
#include "ui/PageControl.h"
#include "ui/PageTabBar.h"

#include <QWindow>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace woning::testing {

// The running window for a client with two dwellings, one loan, both shares and a totals row, with
// scripted dialogs and platform. Keys go through the window system's routing (the focused control,
// the menu's shortcuts and the key preview), clicks go to the control clicked.
class WindowFixture : public ::testing::Test {
protected:
    WindowFixture() {
        data::InkomstenTotalsCurrent = true;
        data::AftrekTotalsCurrent = true;
        client = db.addClient("Jansen, J.P.", "Jansen-de Vries, M.", true);
        seedRows();
        db.exec("INSERT INTO Woningalg (ID, KAPITAALVERZ, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 12345, 60, 40)",
                {id()});
        db.exec("INSERT INTO TotWoning (ID) VALUES (?)", {id()});
    }

    void open() {
        shown = std::make_unique<ShownHoofd>(client);
        shown->window->setPlatform(&platform);
        ASSERT_TRUE(shown->active);
        QCoreApplication::processEvents();
        shown->dialogs.clear();
    }

    // The two dwellings and the loan, as at the start.
    void seedRows() const {
        db.exec("DELETE FROM Woning WHERE ID = ?", {id()});
        db.exec("DELETE FROM Woningaftr WHERE ID = ?", {id()});
        db.exec(
            "INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
            "VALUES (?, 1, 'Kerkstraat 12', 250000, 100, '2013-01-01', '2013-06-30', 743)",
            {id()});
        db.exec(
            "INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
            "VALUES (?, 1, 'Molenweg 3', 200000, 100, '2013-07-01', '2013-12-31', 604)",
            {id()});
        db.exec(
            "INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) "
            "VALUES (?, 1, 'Hypotheek', 240000, 9600)",
            {id()});
    }

    // Puts the dwelling grid's cursor in the column; the way leads through the description, since
    // the category column of a plain dwelling is left for it.
    void selectDwellingColumn(int column) {
        auto* grid = control<ui::DataGrid>("DBGrid_Inkomsten");
        grid->setSelectedIndex(2);
        grid->setSelectedIndex(column);
        QCoreApplication::processEvents();
        ASSERT_EQ(grid->selectedIndex(), column);
    }

    // True when the control, or the control its focus goes to (the page control's tabs), has it.
    bool hasFocus(const char* name) const { return control(name)->hasFocus(); }

    engine::Value id() const { return engine::Value(std::int64_t{client}); }
    data::TDataModule1& dm() const { return *shown->dataModule; }
    ui::TFrm_Hoofd& window() const { return *shown->window; }
    ui::PageControl& pages() const { return *shown->control<ui::PageControl>("PageControl1"); }
    int page() const { return pages().currentIndex(); }
    template <class T = QWidget>
    T* control(const char* name) const {
        return shown->control<T>(name);
    }

    void focus(const char* name) {
        control(name)->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    void clickTab(int index) {
        auto* tabs = static_cast<ui::PageTabBar*>(pages().tabBar());
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QCoreApplication::processEvents();
    }
    // A key as the window system delivers it, to whichever control has the focus.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window().windowHandle(), k, modifiers);
        QCoreApplication::processEvents();
    }
    void type(const char* text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QCoreApplication::processEvents();
    }
    QString focusName() const {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QStringLiteral("<none>");
    }
    int rows(const char* table) const {
        return static_cast<int>(db.queryInt(std::string("SELECT COUNT(*) FROM ") + table + " WHERE ID = ?", {id()}));
    }

    SuiteDatabase db;
    ScriptedPlatform platform;
    int client = 0;
    std::unique_ptr<ShownHoofd> shown;
};

}  // namespace woning::testing
