#include "entry/OpeningFlow.h"

#include "data/CallState.h"
#include "data/Constants.h"
#include "data/DataModule.h"
#include "data/Dialogs.h"
#include "data/TotalsMarks.h"
#include "engine/Errors.h"
#include "engine/Formats.h"
#include "engine/Session.h"
#include "entry/HoofdView.h"
#include "entry/Platform.h"
#include "entry/WindowSettings.h"

#include <filesystem>
#include <limits>

namespace woning::entry {

namespace {

constexpr std::int32_t DefaultTabHeight = 30;
// Qt's largest widget size, and as far either side of the origin: a window placed or sized
// beyond it is no placement a screen has, and the window's own arithmetic on a stored
// 2147483647 (adding the frame to it) would overflow.
constexpr std::int32_t PlacementLimit = 16'777'215;

// A stored placement value, or fallback when there is none or it lies beyond PlacementLimit.
std::int32_t placementRead(WindowSettings& settings, const std::string& key, const char* name, std::int32_t fallback) {
    const std::int32_t stored = registryIntegerRead(settings, key, name, fallback);
    return stored < -PlacementLimit || stored > PlacementLimit ? fallback : stored;
}
constexpr char LinkFailureText[] = "Fout: Koppelen aan cliënt";

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::int16_t tabHeightFrom(std::int32_t stored) {
    // The page control keeps its tab height in 16 bits; a stored value that does not fit is refused
    // rather than cut to some other height.
    if (stored < std::numeric_limits<std::int16_t>::min() || stored > std::numeric_limits<std::int16_t>::max())
        throw engine::ModuleError("TabHeight buiten bereik: " + std::to_string(stored));
    return static_cast<std::int16_t>(stored);
}

}  // namespace

std::string windowInfoKey() { return std::string(data::RegistryKey) + "WindowInfo"; }

std::string aliasDirectory(const std::string& alias) {
    const auto dir = engine::Session::instance().aliasDirectory(alias);
    return dir ? dir->string() : std::string();
}

void FormCreate(HoofdView& view, WindowSettings& settings) {
    try {
        engine::applyDutchFormatSettings();
        view.turnOffAutoScroll();
        view.installApplicationErrorHandler();
        view.loadApplicationIcon("Pijl");

        const std::string key = windowInfoKey();
        view.setLeft(placementRead(settings, key, "Left", 0));
        view.setTop(placementRead(settings, key, "Top", 0));
        view.setWidth(placementRead(settings, key, "Width", view.screenWidth()));
        view.setHeight(placementRead(settings, key, "Height", view.screenHeight()));
        view.setTabHeight(tabHeightFrom(registryIntegerRead(settings, key, "TabHeight", DefaultTabHeight)));

        view.setToolBarColor(0xA8A8A8);
        view.setMenuColors(
            {.iconBackColor = 0x0080C0, .selectColor = 0xAAE3FF, .checkedColor = 0xFF8000, .color = 0xFFFFFF});

        engine::Session::instance().setControlDirectory(aliasDirectory(data::DatabaseAlias));
    } catch (...) {
        view.applicationError(std::current_exception());
    }
}

void ensureTotalsRow(engine::Dataset& totals, std::int32_t clientId, bool mayWrite) {
    totals.setIndexName("INDEX_Totalen");
    totals.open();
    totals.setKey();
    totals.fieldByName("ID").setInteger(clientId);
    if (totals.gotoKey()) return;
    // Where nothing can be stored the record would only be formed to be lost; it is made the first
    // time the client is opened where it can be written, or by recalc.
    if (!mayWrite) {
        totals.cancel();
        return;
    }
    totals.append();
    totals.fieldByName("ID").setInteger(clientId);
    totals.post();
    totals.saveChanges();
    totals.refresh();
    // The new record holds no sums while the client's rows may well have some: both runs are due,
    // or the close would hand the host figures of an empty record.
    data::InkomstenTotalsCurrent = false;
    data::AftrekTotalsCurrent = false;
}

OpeningFlow::OpeningFlow(HoofdView& view, data::TDataModule1& dataModule, const data::CallState& callState)
    : view_(view), dm_(dataModule), callState_(callState) {}

void OpeningFlow::FormShow() {
    view_.shownErrors().newCall();
    try {
        view_.platform().hideHostWindow(callState_.HostWindow);
        view_.setCaption(" Eigen Woning");

        const std::string& year = callState_.Belastingjaar;
        view_.setLabelCaption("LabelBijleenAflossing",
                              "Aflossing in " + year + " op de eigenwoningschuld van de nieuwe woning   ");
        view_.setLabelCaption("LabelBijleenEWReserveEind", "Eigenwoningreserve op 31 december " + year + "   ");
        view_.setLabelCaption("LabelBijleenEWSchuldNieuw",
                              replaceAll(view_.labelCaption("LabelBijleenEWSchuldNieuw"), "<20xx>", year));
        view_.setGridRowHeights(20);

        try {
            openTables();
        } catch (const engine::SilentStop&) {
            throw;
        } catch (const std::exception& e) {
            // Without its tables the window could only show errors and, at close, say nothing
            // useful; the call ends at once, like a client that is not found.
            endCall(tablesFailureMessage(e));
            return;
        }
        if (!linkIndexesPresent()) return;
        if (!findClient()) {
            // Going on would show, and at close write, whichever client the client table happens
            // to stand on; the call ends here instead, with nothing written.
            clientLookup_ = ClientLookup::Missing;
            endCall("Fout: Opzoeken record");
            return;
        }
        clientLookup_ = ClientLookup::Found;

        if (!dm_.Tbl_Totalen.isOpen()) {
            dm_.Tbl_Totalen.open();
            try {
                ensureTotalsRow(dm_.Tbl_Totalen,
                                static_cast<std::int32_t>(dm_.Tbl_Belastingplichtige.fieldByName("ID").asInteger()),
                                dm_.mayWrite());
            } catch (const std::exception& e) {
                // A row that could not be written would otherwise stay pending and block the
                // linking below, and closing would try to post it once more.
                if (dm_.Tbl_Totalen.isEditing()) dm_.Tbl_Totalen.cancel();
                view_.dialogs().error(std::string("Fout: Fill \n") + e.what());
            }
        }

        try {
            linkClientTables();
        } catch (const engine::SilentStop&) {
            throw;
        } catch (const std::exception& e) {
            // A table left unlinked stands on the first row of its table, another client's: it
            // must neither be shown nor written.
            endCall(std::string(LinkFailureText) + "\n" + e.what());
            return;
        }
        reportUnreadableRows();
        view_.setActivePage(0);
        view_.whenShown([this] {
            try {
                offerDeclarantShare();
            } catch (...) {
                view_.applicationError(std::current_exception());
            }
        });
    } catch (...) {
        view_.applicationError(std::current_exception());
    }
}

void OpeningFlow::endCall(const std::string& message) {
    ended_ = true;
    view_.dialogs().systemMessage(message);
    closeClientTables();
    view_.closeWhenShown();
}

std::string OpeningFlow::tablesFailureMessage(const std::exception& error) const {
    std::string message = std::string("Fout: Tabellen openen\nAlias ") + data::DatabaseAlias + ": ";
    const std::string directory = aliasDirectory(data::DatabaseAlias);
    const auto target = engine::Session::instance().aliasTarget(data::DatabaseAlias);
    if (directory.empty())
        message += "onbekend in " + engine::Session::aliasesFile().string();
    else if (target && target->server)
        message += directory;
    else
        message += (std::filesystem::path(directory) / engine::Session::DatabaseFileName).string();
    return message + "\n" + error.what();
}

bool OpeningFlow::linkIndexesPresent() {
    // Linking sets these indexes one table after the other; one found missing half-way would leave
    // the tables after it unlinked, so all are looked for before the first link is made.
    try {
        for (const Link& link : links())
            if (!link.dataset.hasIndex(link.index))
                throw engine::EngineError("Index " + std::string(link.index) + " van tabel " +
                                          link.dataset.tableName() + " bestaat niet");
        return true;
    } catch (const std::exception& e) {
        endCall(std::string(LinkFailureText) + "\n" + e.what());
        return false;
    }
}

void OpeningFlow::reportUnreadableRows() {
    // The rows of other tables are read by the overview's calculation, which reports for itself
    // (a second general record too).
    try {
        // Before the fields read a BLOB's bytes as whatever they spell.
        dm_.requireTextDates();
        dm_.Tbl_WoningInkomsten.requireReadableRows();
        dm_.Tbl_Woningaftr.requireReadableRows();
        dm_.requireUsableDwellingPeriods();
        dm_.requireUsableCategories();
    } catch (const engine::StoredValueError& e) {
        // Counted as shown, so that the grid meeting the same value later does not tell again.
        if (view_.shownErrors().first(e))
            view_.dialogs().systemMessage(std::string("Fout: Opgeslagen gegevens\n") + e.what());
    }
}

void OpeningFlow::openTables() {
    auto openIfClosed = [](engine::Dataset& dataset) {
        if (!dataset.isOpen()) dataset.open();
    };
    openIfClosed(dm_.Tbl_Belastingplichtige);
    openIfClosed(dm_.Tbl_WoningInkomsten);
    openIfClosed(dm_.Tbl_Woningaftr);
    dm_.Tbl_Landcodes.open();
    dm_.Tbl_Landcodes.setIndexName("Index_Code");
    openIfClosed(dm_.Tbl_Woningalg);
    openIfClosed(dm_.Tbl_B_EindTotaal);
    openIfClosed(dm_.Tbl_P_EindTotaal);
}

bool OpeningFlow::findClient() {
    engine::Dataset& clients = dm_.Tbl_Belastingplichtige;
    clients.setKey();
    clients.fieldByName("ID").setInteger(callState_.ClientID);
    return clients.gotoKey();
}

void OpeningFlow::closeClientTables() {
    for (engine::Dataset* dataset : dm_.savedDatasets())
        if (dataset->isOpen()) dataset->close();
    if (dm_.Tbl_Belastingplichtige.isOpen()) dm_.Tbl_Belastingplichtige.close();
}

std::array<OpeningFlow::Link, 6> OpeningFlow::links() const {
    return {{
        {dm_.Tbl_WoningInkomsten, "Index_Woning"},
        {dm_.Tbl_Woningaftr, "Index_Woningaftr"},
        {dm_.Tbl_Woningalg, "Index_Woningalg"},
        {dm_.Tbl_Totalen, "Index_Totalen"},
        {dm_.Tbl_B_EindTotaal, "Index_Totalen"},
        {dm_.Tbl_P_EindTotaal, "Index_Totalen"},
    }};
}

void OpeningFlow::linkClientTables() {
    for (const Link& link : links()) {
        link.dataset.setIndexName(link.index);
        link.dataset.setMasterSource(&dm_.DtSrc_Belastingplichtige, "ID");
    }
}

void OpeningFlow::offerDeclarantShare() {
    engine::Dataset& shares = dm_.Tbl_Woningalg;
    // With two general records the question would be about one of them only; the overview says
    // why neither counts.
    if (shares.recordCount() > 1) return;
    if (!shares.fieldByName("AANDEELBELPL").isNull() || !shares.fieldByName("AANDEELPARTNER").isNull()) return;
    if (!view_.dialogs().confirm("Er is nog geen aandeel woning ingevuld.\n"
                                 "Wilt u nu automatisch het aandeel voor\n"
                                 "de belastingplichtige op 100% zetten ?"))
        return;
    if (!shares.isEditing()) shares.edit();
    shares.fieldByName("AANDEELBELPL").setInteger(100);
    // Where it cannot be stored the answer stays in the record as if typed, and the close asks
    // about it as about any input it cannot save.
    if (!dm_.mayWrite()) return;
    shares.post();
    shares.saveChanges();
}

}  // namespace woning::entry
