// Qt's own words in the host's window in Dutch: the translation that the host installs at its
// start names the buttons of a standard question and the items of an edit's context menu, under a
// locale that is not Dutch too.
#include "engine/Database.h"
#include "entry/QtTranslation.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/schema/Schema.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

namespace woning::host {
namespace {

TEST(HostInDutch, TheReportQuestionReadsJaAndNeeAndAnEditsMenuIsDutch) {
    ASSERT_NE(QLocale::system().language(), QLocale::Dutch) << "run under a locale that is not Dutch, as LANG=C";
    ASSERT_TRUE(entry::installQtDutchTranslation()) << "Qt's Dutch translation (qt6-translations-l10n) is missing";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    auto db = engine::Database::open(initDatabase(tmp.path().toStdString(), true));
    ModuleLoader loader(QStringLiteral("/nergens/libWoning.so"));
    HostWindow window(db, loader);
    ASSERT_TRUE(window.selectClient(1));
    // A cost changed behind the module's back: the report asks whether to recompute first.
    db->exec("UPDATE Woningaftr SET KOSTEN = 5000 WHERE ID = 1 AND CAT = 3");

    QStringList buttons;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        for (QAbstractButton* button : box->buttons()) buttons << button->text().remove(QLatin1Char('&'));
        if (QAbstractButton* no = box->button(QMessageBox::No))
            no->click();
        else
            box->reject();
    });
    answer.start(20);
    window.findChild<QPushButton*>("reportButton")->click();
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Ja", "Nee"}));

    QLineEdit edit(QStringLiteral("Dorpsweg 8"));
    edit.selectAll();
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) items << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    }
    for (const char* item : {"Ongedaan maken", "Knippen", "Kopiëren", "Plakken", "Alles selecteren"})
        EXPECT_TRUE(items.contains(QString::fromUtf8(item))) << item << " in " << items.join(", ").toStdString();

    for (QTranslator* translator : qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

}  // namespace
}  // namespace woning::host
