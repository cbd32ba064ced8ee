// The module's entry point: what the built library exports, and calls of GetWoning that run the
// real window modally under the offscreen platform and close it as a user would.
#include "data/DataModule.h"
#include "entry/ModuleCallState.h"
#include "entry/GetWoning.h"
#include "entry/ModuleCall.h"
#include "entry/ModuleLifetime.h"
#include "entry/ModuleWindow.h"
#include "qtsupport/ModalCloser.h"
#include "support/SuiteDatabase.h"
#include "ui/DataEdit.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLibrary>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace woning::testing {
namespace {

// A client whose shares are filled (no share prompt, no question at close) and whose totals
// record gives its declarant the given result.
int addClientWithResult(SuiteDatabase& db, const std::string& name, double forfait) {
    const int id = db.addClient(name, name + " partner", true);
    const engine::Value key(std::int64_t{id});
    db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 100, 0)", {key});
    db.exec("INSERT INTO TotWoning (ID, WONINGFF_CAT1) VALUES (?, ?)", {key, engine::Value(forfait)});
    return id;
}

std::string exportedFunctions(const std::string& library) {
    const std::string command = "nm -D --defined-only '" + library + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return "nm did not run";
    std::set<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (!(fields >> address >> type >> name)) continue;
        // Text symbols, weak ones and indirect functions are functions a host could call.
        if (type == "T" || type == "W" || type == "i") names.insert(name);
    }
    std::string joined;
    for (const auto& n : names) joined += (joined.empty() ? "" : " ") + n;
    return joined;
}

TEST(GetWoningExport, GetWoningIsTheOnlyExportedFunction) {
#if defined(__linux__)
    EXPECT_EQ(exportedFunctions(WONING_LIBRARY_PATH), "GetWoning");
#else
    GTEST_SKIP() << "reads the ELF dynamic symbols with nm";
#endif
}

GetWoningFunction loadGetWoning() {
    static QLibrary library(QString::fromUtf8(WONING_LIBRARY_PATH));
    library.setLoadHints(QLibrary::PreventUnloadHint);
    return reinterpret_cast<GetWoningFunction>(library.resolve("GetWoning"));
}

// Through the built library, as a host calls it: two calls for two clients, each closed as the
// user closes it. Every close writes the client's result into the host totals, so what each call
// wrote shows which client its window worked on.
TEST(GetWoningLibrary, TwoCallsEachShowTheirOwnClientAndReturnTwo) {
    GetWoningFunction getWoning = loadGetWoning();
    ASSERT_NE(getWoning, nullptr);
    SuiteDatabase db;
    const int first = addClientWithResult(db, "Eerste", 1800);
    const int second = addClientWithResult(db, "Tweede", 907);

    const HostRect rect{40, 30, -1, -1};
    int32_t firstResult = 0;
    {
        ModalCloser closer;
        firstResult = getWoning(1, first, nullptr, &rect, 0);
        EXPECT_FALSE(closer.timedOut());
        EXPECT_TRUE(closer.messageBoxes().empty()) << closer.messageBoxes().front();
    }
    int32_t secondResult = 0;
    {
        ModalCloser closer;
        secondResult = getWoning(2, second, nullptr, nullptr, 12345);
        EXPECT_FALSE(closer.timedOut());
        EXPECT_TRUE(closer.messageBoxes().empty()) << closer.messageBoxes().front();
    }
    EXPECT_EQ(firstResult, 2);
    EXPECT_EQ(secondResult, 2);
    EXPECT_DOUBLE_EQ(db.queryDouble("SELECT WONING FROM B_Totalen WHERE ID = ?", {engine::Value(std::int64_t{first})}),
                     1800);
    EXPECT_DOUBLE_EQ(db.queryDouble("SELECT WONING FROM B_Totalen WHERE ID = ?", {engine::Value(std::int64_t{second})}),
                     907);
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM B_Totalen"), 2);
}

// A call from a thread other than the application's cannot show a window: it is refused with a
// reason on stderr, never by an exception or a crash.
TEST(GetWoningLibrary, ACallFromAnotherThreadIsRefusedWithResultTwo) {
    GetWoningFunction getWoning = loadGetWoning();
    ASSERT_NE(getWoning, nullptr);
    int32_t result = 0;
    ::testing::internal::CaptureStderr();
    std::thread caller([&] { result = getWoning(1, 1, nullptr, nullptr, 0); });
    caller.join();
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 2);
    EXPECT_NE(logged.find("GetWoning: "), std::string::npos) << logged;
}

data::CallState callFor(int clientId, std::int32_t aangever = 1, void* hostWindow = nullptr, std::int32_t left = 0,
                        std::int32_t top = 0) {
    return {.ClientID = clientId, .Aangever = aangever, .HostWindow = hostWindow, .HostLeft = left, .HostTop = top};
}

// The same steps linked into the test, so the module-wide state they leave can be read.
class ModuleCallTest : public ::testing::Test {
protected:
    SuiteDatabase db;
};

TEST_F(ModuleCallTest, EachCallStoresItsCallStateAndFreesThePreviousCallsWindowAndDataModule) {
    const int first = addClientWithResult(db, "Eerste", 1800);
    const int second = addClientWithResult(db, "Tweede", 907);
    int hostWindow = 0;
    // What the caller sees of a call while its window is shown: the window, and the tables its
    // controls show (the general record, the dwellings).
    struct Seen {
        int32_t clientId = 0, aangever = 0, left = 0, top = 0;
        entry::ModuleWindow* window = nullptr;
        engine::Dataset* general = nullptr;
        engine::Dataset* dwellings = nullptr;
        QPointer<QWidget> widget;
    };
    auto record = [](Seen& seen) {
        return [&seen](QWidget& shown) {
            const data::CallState& s = entry::callState();
            auto* generalEdit = shown.findChild<ui::DataEdit*>("DBEdit10");
            auto* dwellingGrid = shown.findChild<ui::DataGrid*>("DBGrid_Inkomsten");
            seen = {s.ClientID,
                    s.Aangever,
                    s.HostLeft,
                    s.HostTop,
                    dynamic_cast<entry::ModuleWindow*>(&shown),
                    generalEdit && generalEdit->field() ? &generalEdit->field()->dataset() : nullptr,
                    dwellingGrid ? dwellingGrid->dataset() : nullptr,
                    &shown};
        };
    };

    Seen inFirst, inSecond;
    {
        ModalCloser closer(record(inFirst));
        EXPECT_EQ(entry::runModuleCall(callFor(first, 1, &hostWindow, 40, 30), &entry::createModuleWindow), 2);
        EXPECT_FALSE(closer.timedOut());
    }
    {
        ModalCloser closer(record(inSecond));
        EXPECT_EQ(entry::runModuleCall(callFor(second, 7, nullptr, -5, 12), &entry::createModuleWindow), 2);
        EXPECT_FALSE(closer.timedOut());
    }

    EXPECT_EQ(inFirst.clientId, first);
    EXPECT_EQ(inFirst.aangever, 1);
    EXPECT_EQ(inFirst.left, 40);
    EXPECT_EQ(inFirst.top, 30);
    EXPECT_EQ(inSecond.clientId, second);
    EXPECT_EQ(inSecond.aangever, 7) << "any declarant value is stored unchanged";
    EXPECT_EQ(inSecond.left, -5);
    EXPECT_EQ(inSecond.top, 12);
    EXPECT_EQ(entry::callState().ClientID, second);
    EXPECT_EQ(entry::callState().HostWindow, nullptr);
    EXPECT_EQ(entry::callState().Belastingjaar, "2013");

    // A fresh window and data module per call; the second call freed the first call's, and the
    // latest call's are alive and hidden.
    // (The second may well take the first's freed address, so only the guarded pointer tells.)
    ASSERT_NE(inFirst.window, nullptr);
    ASSERT_NE(inFirst.general, nullptr);
    ASSERT_NE(inSecond.general, nullptr);
    ASSERT_NE(inSecond.dwellings, nullptr);
    EXPECT_TRUE(inFirst.widget.isNull());
    EXPECT_EQ(entry::keptWindowCount(), 1);
    EXPECT_EQ(entry::keptDataModuleCount(), 1);
    ASSERT_FALSE(inSecond.widget.isNull());
    EXPECT_EQ(dynamic_cast<QWidget*>(inSecond.window), inSecond.widget.data());
    EXPECT_FALSE(inSecond.widget->isVisible());
    // Closing left the general table and the country codes open, as the next call expects.
    EXPECT_TRUE(inSecond.general->isOpen());
    EXPECT_FALSE(inSecond.dwellings->isOpen());
}

// A second call while the first window still runs would overwrite the call state that window
// works with (its totals would go to the other client): it is refused and changes nothing.
TEST_F(ModuleCallTest, ACallWhileAWindowIsOpenIsRefused) {
    const int first = addClientWithResult(db, "Eerste", 1800);
    const int other = addClientWithResult(db, "Ander", 5);
    bool refused = false;
    int windowsDuring = 0;
    ModalCloser closer([&](QWidget&) {
        windowsDuring = entry::keptWindowCount();
        try {
            entry::runModuleCall(callFor(other), &entry::createModuleWindow);
        } catch (const entry::ModuleRefused&) {
            refused = true;
        }
    });
    EXPECT_EQ(entry::runModuleCall(callFor(first), &entry::createModuleWindow), 2);
    EXPECT_FALSE(closer.timedOut());
    EXPECT_TRUE(refused);
    EXPECT_EQ(entry::keptWindowCount(), windowsDuring);
    EXPECT_EQ(entry::callState().ClientID, first);
    EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM B_Totalen WHERE ID = ?", {engine::Value(std::int64_t{other})}), 0);
    EXPECT_DOUBLE_EQ(db.queryDouble("SELECT WONING FROM B_Totalen WHERE ID = ?", {engine::Value(std::int64_t{first})}),
                     1800);
}

}  // namespace
}  // namespace woning::testing
