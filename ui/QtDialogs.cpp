#include "ui/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace woning::ui {

namespace {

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

// The toolkit's font grown in the proportion of the window's own fonts, so that a box reads as
// large as the window it stands over; never smaller than the toolkit's.
QFont scaledFont(const QFont& base, double scale) {
    QFont font = base;
    if (scale <= 1.0) return font;
    if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * scale));
    else
        font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

}  // namespace

QString QtDialogs::title() const {
    // Named as the window the user works in, whose title is what the task bar shows; the
    // program's name where there is no such window.
    if (owner_) {
        const QString window = owner_->window()->windowTitle().trimmed();
        if (!window.isEmpty()) return window;
    }
    return QGuiApplication::applicationDisplayName();
}

int QtDialogs::run(QMessageBox::Icon icon, const QString& title, const std::string& text,
                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title, QString::fromStdString(text), buttons, owner_);
    // Messages quote stored values, which another program may have filled with markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    nameButtonsInDutch(box);
    if (textScale_) box.setFont(scaledFont(QApplication::font(&box), textScale_()));
    return box.exec();
}

bool QtDialogs::confirm(const std::string& text) {
    return run(QMessageBox::Question, title(), text, QMessageBox::Ok | QMessageBox::Cancel,
               QMessageBox::Ok) == QMessageBox::Ok;
}

void QtDialogs::information(const std::string& text) {
    run(QMessageBox::Information, title(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::warning(const std::string& text) {
    run(QMessageBox::Warning, title(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::error(const std::string& text) {
    run(QMessageBox::Critical, title(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::systemMessage(const std::string& text) {
    // The plain system box: no icon. An empty title would leave the window system to show the
    // program's file name ("zurv-host") instead.
    run(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, QMessageBox::Ok);
}

}  // namespace woning::ui
