// woning-shots: renders every page of the main window offscreen to PNG files, at the design size
// and at 1024 x 768 (both on a 1024-pixel screen) and at 1920 x 1080 (on a 1920-pixel screen),
// bound to a fresh demo database (or unbound with --unbound).
//
//   woning-shots OUTDIR [--unbound] [--client ID]
#include "data/DataModule.h"
#include "data/Dialogs.h"
#include "entry/ModuleCallState.h"
#include "entry/WindowSettings.h"
#include "host/recalc/Recalc.h"
#include "host/schema/Schema.h"
#include "ui/Hoofd.h"
#include "ui/PageControl.h"
#include "ui/ScreenMetrics.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace woning;

// No stored placement: the window takes the sizes the tool gives it.
class NoSettings : public entry::WindowSettings {
public:
    std::optional<std::int32_t> readInteger(const std::string&, const std::string&) override { return std::nullopt; }
};

// Messages go to the terminal; every question is answered with Cancel.
class PrintedDialogs : public data::Dialogs {
public:
    bool confirm(const std::string& text) override { return print("vraag", text), false; }
    void information(const std::string& text) override { print("informatie", text); }
    void warning(const std::string& text) override { print("waarschuwing", text); }
    void error(const std::string& text) override { print("fout", text); }
    void systemMessage(const std::string& text) override { print("melding", text); }

private:
    static void print(const char* kind, const std::string& text) {
        std::fprintf(stderr, "%s: %s\n", kind, text.c_str());
    }
};

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

int run(const QString& outDir, bool unbound, int clientId) {
    QDir().mkpath(outDir);
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("woning-shots-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::remove_all(work);
    NoSettings settings;
    PrintedDialogs dialogs;
    std::unique_ptr<data::TDataModule1> dataModule;
    auto window = std::make_unique<ui::TFrm_Hoofd>(&settings);
    window->setDialogs(&dialogs);
    if (!unbound) {
        const std::filesystem::path dbDir = work / "db";
        host::initDatabase(dbDir, true);
        // As `zurv-host init --demo` does: the stored totals agree with the rows, so the overview
        // shows the figures a user would see.
        std::ostringstream summary, progress;
        if (host::recalcCommand(dbDir, {}, summary, progress) != 0)
            std::fprintf(stderr, "%s\n", progress.str().c_str());
        host::writeAliasesFile(work / "aliases.ini", dbDir);
        setenv("ZURV_ALIASES", (work / "aliases.ini").c_str(), 1);
        data::CallState& state = entry::callState();
        state.ClientID = clientId;
        state.Aangever = 1;
        dataModule = std::make_unique<data::TDataModule1>(state, window->dialogs(), window->notifications());
        dataModule->DataModuleCreate();
        window->attachDataModule(*dataModule);
    }
    window->move(0, 0);
    window->show();
    settle();
    struct Size {
        const char* name;
        int width;
        int height;
        bool client;
        int screenWidth;
    };
    const Size sizes[] = {
        {"design", 634, 425, true, 1024}, {"1024x768", 1024, 768, false, 1024}, {"1920x1080", 1920, 1080, false, 1920}};
    for (const Size& size : sizes) {
        const ui::FixedScreenMetrics screen(size.screenWidth);
        window->setScreenMetrics(&screen);
        if (size.client) {
            window->setClientSize(size.width, size.height);
        } else {
            window->setWidth(size.width);
            window->setHeight(size.height);
        }
        // A resize wipes the tool bar's title until the next activation; the window is the
        // active one throughout, so it is painted again as that activation would.
        settle();
        window->GTDBForm1GTOnActivate();
        for (int page = 0; page < window->PageControl1->count(); ++page) {
            // As a click on the tab: the page left saves, the page entered sets its caption and
            // focus and, on the overview, shows 0 for an empty total.
            if (window->PageControl1->currentIndex() != page) window->PageControl1->selectPage(page);
            settle();
            const QString file =
                QStringLiteral("%1/hoofd-%2-page%3.png").arg(outDir, QString::fromLatin1(size.name)).arg(page);
            if (!window->grab().save(file)) {
                std::fprintf(stderr, "kan %s niet schrijven\n", qPrintable(file));
                return 1;
            }
            std::printf("%s\n", qPrintable(file));
        }
        window->setScreenMetrics(nullptr);
    }
    // The drop-down menu as the menu painter draws it.
    if (QAction* aangifte = window->menuAction(QStringLiteral("Aangifte1")); aangifte && aangifte->menu()) {
        QMenu* menu = aangifte->menu();
        menu->popup(window->mapToGlobal(QPoint(0, window->menuBar()->height())));
        settle();
        menu->setActiveAction(menu->actions().value(0));
        settle();
        const QString file = outDir + QStringLiteral("/hoofd-menu-aangifte.png");
        menu->grab().save(file);
        std::printf("%s\n", qPrintable(file));
        menu->hide();
    }
    window->close();
    settle();
    window.reset();
    dataModule.reset();
    std::filesystem::remove_all(work);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_QPA_OFFSCREEN_NO_GLX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication app(argc, argv);
    QString outDir;
    bool unbound = false;
    int clientId = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--unbound") {
            unbound = true;
        } else if (arg == "--client" && i + 1 < argc) {
            clientId = std::atoi(argv[++i]);
        } else {
            outDir = QString::fromLocal8Bit(argv[i]);
        }
    }
    if (outDir.isEmpty()) {
        std::fprintf(stderr, "gebruik: woning-shots UITVOERMAP [--unbound] [--client ID]\n");
        return 2;
    }
    try {
        return run(outDir, unbound, clientId);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "woning-shots: %s\n", e.what());
        return 1;
    }
}
