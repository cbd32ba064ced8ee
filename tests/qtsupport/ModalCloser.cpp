#include "qtsupport/ModalCloser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace woning::testing {

ModalCloser::ModalCloser(std::function<void(QWidget&)> whileShown, int stallMs)
    : whileShown_(std::move(whileShown)) {
    // A short interval keeps a thousand calls quick; the poll does nothing while no modal run is up.
    poll_.setInterval(1);
    connect(&poll_, &QTimer::timeout, this, [this] { tick(); });
    poll_.start();
    // Boxes have a timer of their own: a box the window asks while it closes runs a modal loop
    // inside the close that tick() made, where tick's own timer does not fire again.
    boxes_.setInterval(1);
    connect(&boxes_, &QTimer::timeout, this, [this] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) answer(*box);
    });
    boxes_.start();
    watchdog_.setSingleShot(true);
    watchdog_.setInterval(stallMs);
    connect(&watchdog_, &QTimer::timeout, this, [this] {
        timedOut_ = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->hide();
    });
    watchdog_.start();
}

// Progress is a modal run that ends, whichever it was: a box answered or a window closed.
void ModalCloser::noteRunEnds(QWidget* modal) {
    if (watched_ == modal) return;
    watched_ = modal;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        connect(dialog, &QDialog::finished, this, [this] { watchdog_.start(); });
}

void ModalCloser::answer(QMessageBox& box) {
    messageBoxes_.push_back(box.text().toStdString());
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->click();
    else
        box.reject();
}

void ModalCloser::tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    noteRunEnds(modal);
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        answer(*box);
        return;
    }
    sawWindow_ = true;
    if (whileShown_) {
        auto run = std::move(whileShown_);
        whileShown_ = nullptr;
        run(*modal);
    }
    modal->close();
}

}  // namespace woning::testing
