// main() of the Qt test suites: offscreen, 96 dpi as QTEST_MAIN would, one QApplication for the run.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_QPA_OFFSCREEN_NO_GLX", "1", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
