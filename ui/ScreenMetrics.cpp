/*
 * Reads the primary screen's width and divides it down to a whole layout factor: 1920 / 640 gives
 * 3.
 */
#include "ui/ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>

namespace woning::ui {

int QtScreenMetrics::primaryScreenWidth() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

int screenFactor(const ScreenMetrics& screen) { return qMax(0, screen.primaryScreenWidth()) / 640; }

}  // namespace woning::ui
