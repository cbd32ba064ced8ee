#include "ui/ModuleHelpWindow.h"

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
    if (!placed_) placeBesideParent();
    show();
    raise();
    activateWindow();
    // Scrolled once it is shown, when the text has been laid out at the window's width.
    browser_->scrollToAnchor(section_);
}

void ModuleHelpWindow::placeBesideParent() {
    placed_ = true;
    QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen) {
        resize(760, 600);
        return;
    }
    // On the right-hand part of the screen, so that the labels and the first columns of the
    // window it explains stay in view; the text keeps a readable line length on any screen.
    const QRect area = screen->availableGeometry();
    // A text size that reads beside the scaled window: larger on a larger screen, within bounds.
    QFont font = browser_->font();
    font.setPixelSize(qBound(12, area.height() / 64, 20));
    browser_->setFont(font);
    const int width = qMin(area.width(), qBound(560, area.width() * 45 / 100, 900));
    const int height = qMin(area.height(), qMax(400, area.height() * 85 / 100));
    resize(width, height);
    // The frame is not known before the first showing; a small margin stands in for it.
    move(area.left() + area.width() - width - 12, area.top() + (area.height() - height) / 2);
}

}  // namespace woning::ui
