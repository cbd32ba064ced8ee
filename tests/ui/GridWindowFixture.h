#pragma once

#include "HoofdFixture.h"
#include "engine/Dataset.h"
#include "engine/Field.h"
#include "ui/DataGrid.h"
#include "ui/Memo.h"

#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>

namespace woning::testing {

// The window on a client with two dwellings (category 1 "Kerkstraat 12" and category 2
// "Molenweg 3") and a cost line of each category (1 to 4), driven by real key and mouse events
// through the application, as a user's keyboard and mouse reach it.
class GridWindowTest : public ::testing::Test {
protected:
    GridWindowTest() {
        client = db.addClient("Jansen, J.P.");
        const engine::Value id(std::int64_t{client});
        db.exec(
            "INSERT INTO Woning (ID, CAT, WONING, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
            "VALUES (?, 1, NULL, 'Kerkstraat 12', 250000, 100, '2013-01-01', '2013-06-30', 743)",
            {id});
        db.exec(
            "INSERT INTO Woning (ID, CAT, WONING, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
            "VALUES (?, 2, 1, 'Molenweg 3', 400000, 50, '2013-07-01', '2013-12-31', 0)",
            {id});
        const char* costs[] = {"Hypotheek", "Erfpacht", "Afsluitkosten", "Restschuld"};
        for (int cat = 1; cat <= 4; ++cat)
            db.exec("INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, ?, ?, 1000, 100)",
                    {id, engine::Value(std::int64_t{cat}), engine::Value(costs[cat - 1])});
        db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 100, 0)", {id});
        db.exec("INSERT INTO TotWoning (ID) VALUES (?)", {id});
        shown = std::make_unique<ShownHoofd>(client);
        QCoreApplication::processEvents();
    }

    data::TDataModule1& dm() const { return *shown->dataModule; }
    ui::DataGrid* dwellings() const { return shown->control<ui::DataGrid>("DBGrid_Inkomsten"); }
    ui::DataGrid* costs() const { return shown->control<ui::DataGrid>("DBGrid_AftrekPosten"); }

    // Shows the grid's page and gives the grid the focus (its enter event goes to the last row).
    ui::DataGrid* focus(ui::DataGrid* grid) {
        shown->window->setActivePage(grid == costs() ? 1 : 0);
        QCoreApplication::processEvents();
        grid->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        return grid;
    }

    // A key as the keyboard sends it: to the control that has the focus, through the window's
    // key preview.
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
        QCoreApplication::processEvents();
    }
    static void type(const std::string& text) {
        for (char c : text) {
            QTest::keyClick(QApplication::focusWidget(), c);
            QCoreApplication::processEvents();
        }
    }
    static void click(ui::DataGrid* grid, int row, int column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
        QCoreApplication::processEvents();
    }

    // The row of the grid's dataset showing text in the given column.
    static int rowOf(ui::DataGrid* grid, int column, const QString& text) {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (cell(grid, r, column) == text) return r;
        return -1;
    }
    static QString cell(ui::DataGrid* grid, int row, int column) {
        return grid->model()->data(grid->model()->index(row, column), Qt::DisplayRole).toString();
    }
    // Puts the cursor on a row and column by code, as a starting point.
    static void place(ui::DataGrid* grid, int row, int column) {
        grid->dataset()->moveTo(row);
        QCoreApplication::processEvents();
        // Out of the category column through the description, where no row skips to.
        if (grid->selectedIndex() == 0 && column > 1) grid->setSelectedIndex(qMin(column, 2));
        grid->setSelectedIndex(column);
        QCoreApplication::processEvents();
    }

    QStringList explanation(ui::DataGrid* grid) const {
        grid->viewport()->repaint();
        const char* memo = grid == costs() ? "Memo_Aftrek" : "Memo_Inkomsten";
        return shown->control<ui::Memo>(memo)->lines();
    }

    SuiteDatabase db;
    int client = 0;
    std::unique_ptr<ShownHoofd> shown;
};

}  // namespace woning::testing
