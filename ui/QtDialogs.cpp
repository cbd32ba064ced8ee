#include "ui/QtDialogs.h"

#include "ui/WindowManagerHints.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>

namespace woning::ui {

namespace {

QString applicationTitle() { return QGuiApplication::applicationDisplayName(); }

// The module's own words on its buttons, whichever translation of Qt is installed, if any.
void nameButtonsInDutch(QMessageBox& box) {
    static const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } names[] = {
        {QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "Annuleren"}, {QMessageBox::Yes, "Ja"}, {QMessageBox::No, "Nee"}};
    for (const auto& name : names) {
        if (QAbstractButton* button = box.button(name.button)) button->setText(QString::fromUtf8(name.text));
    }
}

int run(QWidget* owner, QMessageBox::Icon icon, const QString& title, const std::string& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title, QString::fromStdString(text), buttons, owner);
    // Messages quote stored values, which another program may have filled with markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    nameButtonsInDutch(box);
    // Minimised, a question would leave the window it blocks without a way on.
    (void)box.winId();
    offerOnlyTheCloseBox(box);
    return box.exec();
}

}  // namespace

bool QtDialogs::confirm(const std::string& text) {
    return run(owner_, QMessageBox::Question, applicationTitle(), text, QMessageBox::Ok | QMessageBox::Cancel,
               QMessageBox::Ok) == QMessageBox::Ok;
}

void QtDialogs::information(const std::string& text) {
    run(owner_, QMessageBox::Information, applicationTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::warning(const std::string& text) {
    run(owner_, QMessageBox::Warning, applicationTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::error(const std::string& text) {
    run(owner_, QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::systemMessage(const std::string& text) {
    // The plain system box: no icon and no title of its own.
    run(owner_, QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, QMessageBox::Ok);
}

}  // namespace woning::ui
