#include "ui/ModuleHelpWindow.h"

#include "ui/HelpPlacement.h"
#include "ui/Resources.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace woning::ui {

ModuleHelpWindow::ModuleHelpWindow(QWidget* parent) : QDialog(parent) {
    loadWoningResources();
    setObjectName(QStringLiteral("ModuleHelp"));
    setWindowTitle(QStringLiteral("Eigen Woning - Help"));
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpText"));
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    browser_->setSource(QUrl(QString::fromLatin1(textUrl)));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Sluiten"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addWidget(buttons);
}

void ModuleHelpWindow::showModuleHelp(entry::HelpSection section) {
    section_ = QString::fromLatin1(entry::helpAnchor(section));
    QWidget* work = parentWidget() ? parentWidget()->window() : nullptr;
    if (!sized_) sizeForScreen();
    placeBesideParent();
    // Shown without taking the activation where the window system allows it; where it takes it
    // anyway (a manager's own choice, or a platform that activates every new window), the window
    // the user works in gets it back, with the focus on the control that had it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    raise();
    if (work) work->activateWindow();
    // Scrolled once it is shown, when the text has been laid out at the window's width.
    browser_->scrollToAnchor(section_);
}

void ModuleHelpWindow::sizeForScreen() {
    sized_ = true;
    QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen) {
        resize(760, 600);
        return;
    }
    const QRect area = screen->availableGeometry();
    // A text size that reads beside the scaled window: larger on a larger screen, within bounds.
    QFont font = browser_->font();
    font.setPixelSize(qBound(12, area.height() / 64, 20));
    browser_->setFont(font);
    // A readable line length on any screen.
    const int width = qMin(area.width(), qBound(560, area.width() * 45 / 100, 900));
    const int height = qMin(area.height(), qMax(400, area.height() * 85 / 100));
    resize(width, height);
}

void ModuleHelpWindow::placeBesideParent() {
    QWidget* work = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = work ? work->screen() : this->screen();
    if (!screen) return;
    // Before the first showing the frame is not known; a small margin stands in for it.
    const QSize outer = isVisible() ? frameGeometry().size() : size() + QSize(12, 32);
    const QRect place = helpPlace(outer, work ? work->frameGeometry() : QRect(), screen->availableGeometry(),
                                  fields_ ? fields_() : std::vector<QRect>());
    move(place.topLeft());
}

}  // namespace woning::ui
