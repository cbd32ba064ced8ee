// main() of the Qt test suites: offscreen, 96 dpi as QTEST_MAIN would, one QApplication for the run.
#include <QApplication>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QtMessageHandler previousHandler = nullptr;

// Chatter of Qt's platform layer that says nothing about a test, yet fills a run's output: the
// notice that Qt chose a runtime folder for an unset XDG_RUNTIME_DIR (every test process, at every
// build too, when the tests are listed), and the offscreen plugin's notice that it cannot pass a
// window's size hints on (every window shown, a thousand times in the long day). Exactly these
// lines are dropped; every other message reaches the previous handler.
bool isPlatformChatter(QtMsgType type, const QString& message) {
    if (type != QtWarningMsg) return false;
    return message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
           message == QLatin1String("This plugin does not support propagateSizeHints()");
}

void quietPlatformChatter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (isPlatformChatter(type, message)) return;
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_QPA_OFFSCREEN_NO_GLX", "1", 1);
    previousHandler = qInstallMessageHandler(quietPlatformChatter);
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
