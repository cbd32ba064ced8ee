// main() of the Qt test suites: offscreen, 96 dpi as QTEST_MAIN would, one QApplication for the run.
#include <QApplication>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt's notice that it chose a runtime folder for an unset XDG_RUNTIME_DIR says nothing about a
// test, yet every test process printed it, at every build too, when the tests are listed.
void quietRuntimeDirNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_QPA_OFFSCREEN_NO_GLX", "1", 1);
    previousHandler = qInstallMessageHandler(quietRuntimeDirNotice);
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
