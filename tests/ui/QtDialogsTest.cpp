// The module's messages as Qt message boxes: icon, title, buttons, answer.
#include "qtsupport/ModalCloser.h"
#include "ui/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace woning::testing {
namespace {

// Real message boxes are shown and inspected from inside their own modal loop. Showing one blocks
// until it closes, so answer() queues a timer first; that timer copies the box's properties into a
// SeenBox and presses a button. The tests compare this copy afterwards, and a SeenBox still at its
// defaults means no message box was found.
struct SeenBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

// Runs show while a timer answers the box it opens with the given button.
SeenBox answer(const std::function<void()>& show, QMessageBox::StandardButton button) {
    SeenBox seen;
    QTimer watchdog;
    // A zero timer fires once an event loop runs, here the one of the modal box, so it must be
    // queued before show() blocks.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The default SeenBox has no buttons, so the button checks in the tests fail when no box
        // was found.
        if (!box) return;
        seen = {box->icon(), box->windowTitle(), box->text(), box->standardButtons()};
        // The properties are copied before this point because the click ends the box. A box
        // without the wanted button is rejected, so that show() still returns.
        box->button(button) ? box->button(button)->click() : box->reject();
    });
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        // Closes any modal widget, so a dialog that is not a QMessageBox, which the first timer
        // leaves alone, does not block the run for good.
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    watchdog.start(testing::ModalStallMs);
    show();
    return seen;
}

TEST(QtDialogsTest, EachKindOfMessageHasItsIconAndButtons) {
    // Set before any box is shown, because the expected titles below are this display name.
    QApplication::setApplicationDisplayName("Zurv");
    ui::QtDialogs dialogs;
    struct Case {
        const char* name;
        std::function<void()> show;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QString title;
    };
    const Case cases[] = {
        {"information", [&] { dialogs.information("Deze functie werkt niet in dit scherm."); },
         QMessageBox::Information, QMessageBox::Ok, "Zurv"},
        {"warning", [&] { dialogs.warning("Fout: Statusbarvakjes"); }, QMessageBox::Warning, QMessageBox::Ok, "Zurv"},
        {"error", [&] { dialogs.error("Fout bij uitvoeren"); }, QMessageBox::Critical, QMessageBox::Ok, "Zurv"},
        {"system", [&] { dialogs.systemMessage("Fout: Opzoeken record"); }, QMessageBox::NoIcon, QMessageBox::Ok, ""},
    };
    for (const Case& c : cases) {
        const SeenBox seen = answer(c.show, QMessageBox::Ok);
        EXPECT_EQ(seen.icon, c.icon) << c.name;
        EXPECT_EQ(seen.buttons, c.buttons) << c.name;
        EXPECT_FALSE(seen.text.isEmpty()) << c.name;
        if (c.title.isEmpty()) {
            // A system message may report no title or the application's display name; any other
            // title fails.
            EXPECT_TRUE(seen.title.isEmpty() || seen.title == "Zurv") << c.name;
        } else {
            EXPECT_EQ(seen.title, c.title) << c.name;
        }
    }
}

TEST(QtDialogsTest, ConfirmIsTrueOnlyForOk) {
    ui::QtDialogs dialogs;
    // Starts false, so only the OK answer can make it true; the Cancel round then starts from true
    // and has to turn it back.
    bool result = false;
    SeenBox seen = answer([&] { result = dialogs.confirm("Wilt u nu automatisch het aandeel ..."); }, QMessageBox::Ok);
    EXPECT_TRUE(result);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(seen.text, "Wilt u nu automatisch het aandeel ...");
    answer([&] { result = dialogs.confirm("Weet u het zeker ?"); }, QMessageBox::Cancel);
    EXPECT_FALSE(result);
}

}  // namespace
}  // namespace woning::testing
