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

// Opens the real message boxes of QtDialogs and answers each from inside its own modal loop. The
// answer helper queues a click, calls the function that shows the box, and returns a copy of how
// the box looked. The tests compare that copy with the icons, buttons, titles and font sizes they
// expect. The application's display name is shared by the whole process, so a test whose titles
// depend on it sets it first.
struct SeenBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QFont font;
};

// Runs show while a timer answers the box it opens with the given button.
SeenBox answer(const std::function<void()>& show, QMessageBox::StandardButton button) {
    SeenBox seen;
    QTimer watchdog;
    // Queued before show() because the modal box blocks there; the timer fires in the event loop
    // the box runs.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Without a box, seen keeps its defaults, and its empty button set then fails the callers'
        // comparisons.
        if (!box) return;
        // Copied before the click, since the box may be gone once it is answered.
        seen = {box->icon(), box->windowTitle(), box->text(), box->standardButtons(), box->font()};
        // button() gives null for a button the box lacks; reject() then still closes it, so show()
        // can return.
        box->button(button) ? box->button(button)->click() : box->reject();
    });
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    // Closes a box the click left open, so the test fails instead of hanging. Being local, the
    // timer ends with this call and cannot close a later box.
    watchdog.start(testing::ModalStallMs);
    show();
    return seen;
}

TEST(QtDialogsTest, EachKindOfMessageHasItsIconAndButtons) {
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
        // An empty title in the table accepts either no title or the display name.
        if (c.title.isEmpty()) {
            EXPECT_TRUE(seen.title.isEmpty() || seen.title == "Zurv") << c.name;
        } else {
            EXPECT_EQ(seen.title, c.title) << c.name;
        }
    }
}

TEST(QtDialogsTest, ConfirmIsTrueOnlyForOk) {
    ui::QtDialogs dialogs;
    bool result = false;
    SeenBox seen = answer([&] { result = dialogs.confirm("Wilt u nu automatisch het aandeel ..."); }, QMessageBox::Ok);
    EXPECT_TRUE(result);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(seen.text, "Wilt u nu automatisch het aandeel ...");
    // result is still true from the OK answer, so false here can only come from Cancel.
    answer([&] { result = dialogs.confirm("Weet u het zeker ?"); }, QMessageBox::Cancel);
    EXPECT_FALSE(result);
}

// A box over the window is titled as the window, not with the program's file name, and its text
// grows with the window's fonts, never below the toolkit's size.
TEST(QtDialogsTest, ABoxOverTheWindowIsTitledAsTheWindowAndScaledWithIt) {
    QApplication::setApplicationDisplayName("zurv-host");
    QWidget window;
    window.setWindowTitle(" Woning / Aftrekposten");
    ui::QtDialogs dialogs(&window);
    const QFont toolkit = QApplication::font("QMessageBox");
    // pixelSize() is -1 for a font set in points, hence the fallback to the point size.
    const auto size = [](const QFont& f) { return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF(); };
    struct Case {
        const char* what;
        double scale;
        double grows;  // the box's font size over the toolkit's
    };
    const Case cases[] = {{"the design size", 1.0, 1.0}, {"15 px against 11", 15.0 / 11.0, 15.0 / 11.0},
                          {"a window below the design", 0.8, 1.0}};
    for (const Case& c : cases) {
        dialogs.setTextScale([&] { return c.scale; });
        for (const auto& show : {std::function<void()>([&] { dialogs.warning("Fout: Statusbarvakjes"); }),
                                 std::function<void()>([&] { dialogs.systemMessage("Fout: Opzoeken record"); })}) {
            const SeenBox seen = answer(show, QMessageBox::Ok);
            // The window's title begins with a space, the box's must not.
            EXPECT_EQ(seen.title, "Woning / Aftrekposten") << c.what;
            // The margin allows rounding to a whole size: 13 * 15 / 11 is 17.73, and 18 passes.
            EXPECT_NEAR(size(seen.font), size(toolkit) * c.grows, 0.51) << c.what;
        }
    }
}

}  // namespace
}  // namespace woning::testing
