#include "entry/SavingFlow.h"

#include "data/CallState.h"
#include "data/ClientRow.h"
#include "data/DataModule.h"
#include "data/Dialogs.h"
#include "data/TotalsMarks.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Transaction.h"
#include "entry/OpeningFlow.h"
#include "entry/Platform.h"

#include <exception>
#include <optional>
#include <stdexcept>

namespace woning::entry {

namespace {

std::string withText(const std::string& prefix, const std::exception& error) { return prefix + "\n" + error.what(); }

}  // namespace

SavingFlow::SavingFlow(HoofdView& view, data::TDataModule1& dataModule, const data::CallState& callState,
                       const OpeningFlow& opening)
    : view_(view), dm_(dataModule), callState_(callState), opening_(opening) {}

bool SavingFlow::callEnded() const { return opening_.callEnded(); }

std::string SavingFlow::postBehindControl(const FocusedControl& control) {
    if (control.kind == ControlKind::Other || control.dataSource == nullptr) return {};
    engine::Dataset* dataset = control.dataSource->dataset();
    if (dataset == nullptr) return {};
    // The name is reported once the row is stored: a refresh that fails after it still shows its
    // message, but the totals run the name triggers still brings the stored row into the totals.
    std::string reported;
    try {
        // Only what the user typed is posted. Starting an edit here would start a row nobody typed
        // in (on an empty grid) or write a row again as it is stored, which a database that may
        // only be read refuses: the window could then never be closed.
        if (!dataset->isEditing()) return {};
        dataset->updateRecord();
        if (!dataset->isModified()) {
            dataset->cancel();
            return {};
        }
        dataset->post();
        dataset->saveChanges();
        reported = dataset->name();
        dataset->refresh();
    } catch (const engine::RowChangedError& refusal) {
        takeOverOrStay(*dataset, refusal);
        return {};
    } catch (const std::exception& e) {
        // Closing, the close query asks once whether to close without what could not be saved.
        if (!closing_ && view_.shownErrors().first(e)) view_.dialogs().warning(withText("Fout: ", e));
    }
    return reported;
}

void SavingFlow::saveCurrent(const FocusedControl& control) {
    const std::string first = postBehindControl(control);
    if (first == dm_.Tbl_Woningaftr.name()) dm_.runAftrekTotals();
    // The second post finds the dataset posted already unless the cost run's refresh left it
    // edited; the dwelling run follows a post by either.
    const std::string second = postBehindControl(control);
    if (first == dm_.Tbl_WoningInkomsten.name() || second == dm_.Tbl_WoningInkomsten.name())
        dm_.runInkomstenTotals();
}

void SavingFlow::saveAll() { postEditedDatasets(true); }

void SavingFlow::postEditedDatasets(bool ask) {
    try {
        for (engine::Dataset* dataset : dm_.savedDatasets()) {
            if (!dataset->isEditing()) continue;
            dataset->updateRecord();
            if (!dataset->isModified()) {
                dataset->cancel();
                continue;
            }
            try {
                dataset->post();
            } catch (const engine::RowChangedError& refusal) {
                if (!ask) throw;
                takeOverOrStay(*dataset, refusal);
                continue;
            }
            dataset->saveChanges();
            dataset->refresh();
        }
    } catch (const ChangedRowKept&) {
        throw;
    } catch (const std::exception& e) {
        if (!closing_ && view_.shownErrors().first(e))
            view_.dialogs().systemMessage(withText("Fout: Woning Post", e));
    }
}

void SavingFlow::takeOverOrStay(engine::Dataset& dataset, const engine::RowChangedError& refusal) {
    const std::string table = dataset.tableName();
    const std::string question =
        refusal.removed()
            ? "Het record is intussen door een andere gebruiker of een ander programma verwijderd (tabel " + table +
                  ").\n"
                  "OK: het verwijderen overnemen; wat u in dit record invoerde en nog niet is opgeslagen, gaat "
                  "verloren.\n"
                  "Annuleren: in het scherm blijven om uw invoer te bekijken; opslaan lukt pas nadat u het "
                  "verwijderen hebt overgenomen."
            : "Het record is intussen door een andere gebruiker of een ander programma gewijzigd (tabel " + table +
                  ").\n"
                  "OK: de gegevens van de andere gebruiker overnemen; wat u in dit record invoerde en nog niet is "
                  "opgeslagen, gaat verloren.\n"
                  "Annuleren: in het scherm blijven om uw invoer te bekijken; opslaan lukt pas nadat u de gegevens "
                  "hebt overgenomen, voer uw wijziging daarna opnieuw in.";
    if (!view_.dialogs().confirm(question)) throw ChangedRowKept();
    dataset.cancel();
    dataset.refresh();
}

bool SavingFlow::NoEmptyRecord(HoofdGrid grid) {
    if (!view_.repaintGrid(grid)) throw PendingTextRefused();
    try {
        engine::DataSource* source = view_.gridDataSource(grid);
        engine::Dataset* dataset = source ? source->dataset() : nullptr;
        if (dataset == nullptr) return false;
        for (const std::string& name : view_.gridColumnFields(grid))
            if (!dataset->fieldByName(name).isNull()) return false;
        const bool pending = dataset->isEditing();
        dataset->cancel();
        return pending;
    } catch (const std::exception& e) {
        if (view_.shownErrors().first(e)) view_.dialogs().warning(withText("Fout in NoEmptyRecord", e));
        throw engine::SilentStop();
    }
}

SavingFlow::DroppedRows SavingFlow::dropEmptyRows() {
    DroppedRows dropped;
    dropped.aftrek = NoEmptyRecord(HoofdGrid::AftrekPosten);
    dropped.inkomsten = NoEmptyRecord(HoofdGrid::Inkomsten);
    return dropped;
}

void SavingFlow::saveCurrentUnlessDropped(const DroppedRows& dropped) {
    const FocusedControl focus = view_.focusedControl();
    const engine::Dataset* focused = focus.dataSource ? focus.dataSource->dataset() : nullptr;
    auto shows = [&](HoofdGrid grid) {
        const engine::DataSource* source = view_.gridDataSource(grid);
        return focused != nullptr && source != nullptr && source->dataset() == focused;
    };
    // Saving the grid whose started row was just dropped would edit its now empty dataset, which
    // starts a fresh row and posts it: the row the user abandoned would come back as a blank one.
    if ((dropped.aftrek && shows(HoofdGrid::AftrekPosten)) || (dropped.inkomsten && shows(HoofdGrid::Inkomsten)))
        return;
    saveCurrent(focus);
}

namespace {

// Sets a flag for a scope, however the scope ends.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

void SavingFlow::Afsluiten1Click() {
    view_.shownErrors().newAction();
    closeCommandRunning_ = true;
    try {
        if (!callEnded()) {
            const DroppedRows dropped = dropEmptyRows();
            FlagScope closing(closing_);
            saveAll();
            saveCurrentUnlessDropped(dropped);
        }
        view_.closeWindow();
    } catch (const engine::SilentStop&) {
    } catch (...) {
        view_.applicationError(std::current_exception());
    }
    closeCommandRunning_ = false;
}

bool SavingFlow::systemCommand(SystemCommand command) {
    // The close box's command goes on in the close query, which belongs to the same action.
    view_.shownErrors().newAction();
    if (callEnded()) return true;
    try {
        const DroppedRows dropped = dropEmptyRows();
        std::optional<FlagScope> closing;
        if (command == SystemCommand::Close) closing.emplace(closing_);
        saveCurrentUnlessDropped(dropped);
        return true;
    } catch (const engine::SilentStop&) {
        return false;
    } catch (...) {
        view_.applicationError(std::current_exception());
        return false;
    }
}

bool SavingFlow::GTDBForm1GTOnCloseQuery() {
    askedRefusal_.clear();
    if (callEnded()) return true;
    try {
        // A table that never opened (its opening failed when the window was shown) has nothing to
        // post; refreshing it would only fail and keep the window from ever closing.
        for (engine::Dataset* dataset :
             {&dm_.Tbl_WoningInkomsten, &dm_.Tbl_Woningaftr, &dm_.Tbl_Woningalg, &dm_.Tbl_Totalen}) {
            if (!dataset->isOpen()) continue;
            try {
                // What was typed is posted first, on its own: a refusal of it is the user's to
                // settle, where a refresh that fails after it is not.
                if (dataset->isEditing()) {
                    try {
                        dataset->updateRecord();
                        if (dataset->isModified()) dataset->post();
                        dataset->saveChanges();
                    } catch (const engine::RowChangedError&) {
                        throw;
                    } catch (const engine::SilentStop&) {
                        throw;
                    } catch (const std::exception& refusal) {
                        if (!closeWithoutSaving(*dataset, refusal)) return false;
                    }
                }
                dataset->refresh();
            } catch (const engine::RowChangedError& refusal) {
                takeOverOrStay(*dataset, refusal);
            }
        }
        engine::Dataset& shares = dm_.Tbl_Woningalg;
        // A user who chose to close without saving has been asked already; the share could not
        // be stored either.
        if (shares.isOpen() && shares.fieldByName("AANDEELBELPL").isNull() &&
            shares.fieldByName("AANDEELPARTNER").isNull() && askedRefusal_.empty() && !clientGone())
            return view_.dialogs().confirm(
                "Er is nog geen aandeel woning ingevuld.\n"
                "Weet u zeker dat u deze module nu wilt verlaten ?");
        return true;
    } catch (...) {
        view_.applicationError(std::current_exception());
        return false;
    }
}

bool SavingFlow::clientGone() {
    try {
        dm_.requireClientExists();
        return false;
    } catch (const data::ClientGoneError&) {
        return true;
    }
}

bool SavingFlow::closeWithoutSaving(engine::Dataset& dataset, const std::exception& refusal) {
    // The user is asked here, once, rather than told by each step of the close: the question is
    // the message.
    view_.shownErrors().first(refusal);
    askedRefusal_ = refusal.what();
    std::string reason = refusal.what();
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
    const std::string question = "Uw invoer in tabel " + dataset.tableName() + " kan niet worden opgeslagen: " +
                                 reason +
                                 ".\n"
                                 "OK: sluiten zonder op te slaan; wat u in dit record invoerde en nog niet is "
                                 "opgeslagen, gaat verloren.\n"
                                 "Annuleren: in het venster blijven om uw invoer te verbeteren of later opnieuw op "
                                 "te slaan.";
    if (!view_.dialogs().confirm(question)) return false;
    dataset.cancel();
    return true;
}

bool SavingFlow::FormClose() {
    try {
        if (!callEnded()) {
            // The close query has settled every edit the user could still keep; what is refused
            // now is dropped with its table below.
            postEditedDatasets(false);
            if (!writeCloseTotals()) return false;
        }
        closeTables();
        view_.platform().restoreHostWindow(callState_.HostWindow);
    } catch (...) {
        view_.applicationError(std::current_exception());
    }
    return true;
}

namespace {

// Refuses a host totals row, or a totals record, that is not the call's client's: a dataset left
// unlinked stands on another client's row, and writing it would file that client's figures.
void requireClientRow(const engine::Dataset& dataset, const engine::Field& id, std::int32_t clientId) {
    if (!dataset.isOpen()) throw engine::EngineError("Tabel " + dataset.tableName() + " is niet geopend");
    if (id.isNull() || id.asInteger() != clientId)
        throw engine::EngineError("De rij van tabel " + dataset.tableName() + " hoort niet bij cliënt " +
                                  std::to_string(clientId));
}

}  // namespace

namespace {

// A figure the close may not hand to the host: the message says why, nothing is written, and
// staying in the window would not change it.
class FiguresRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace

void SavingFlow::requireUsableRows() {
    // The totals were formed from these rows, maybe by another program: a value in them that
    // breaks the storage contract, or a rental value the rule does not give, makes every figure
    // formed from them suspect.
    dm_.requireTextDates();
    dm_.Tbl_WoningInkomsten.requireReadableRows();
    dm_.Tbl_Woningaftr.requireReadableRows();
    dm_.requireUsableDwellingPeriods();
    dm_.requireRuleForfaits();
    dm_.requireClientExists();
}

void SavingFlow::bringCategoryTotalsUpToDate() {
    if (!dm_.totalsToWrite()) return;
    const bool inkomstenCurrent = data::InkomstenTotalsCurrent;
    const bool aftrekCurrent = data::AftrekTotalsCurrent;
    try {
        engine::Transaction transaction(dm_.Qry_Totalen.database());
        if (dm_.bringTotalsUpToDate()) throw engine::EngineError("de totalen zijn niet gevormd");
        transaction.commit();
    } catch (const std::exception&) {
        // The message about the line is what the user must act on; the totals record then
        // stays as the last tab change left it, as after any run that failed.
        data::InkomstenTotalsCurrent = inkomstenCurrent;
        data::AftrekTotalsCurrent = aftrekCurrent;
        rereadTotals();
    }
}

bool SavingFlow::writeCloseTotals() {
    try {
        requireUsableRows();
    } catch (const std::exception& e) {
        // A client deleted meanwhile was named by the close query's question already.
        if (e.what() != askedRefusal_) view_.dialogs().systemMessage(withText("Fout: Woning Edit", e));
        return true;
    }
    try {
        dm_.requireUsableCategories();
    } catch (const std::exception& e) {
        // A line without a usable category counts in no total, so no figure goes to the host.
        // The category totals still follow the rows, as the next tab change would have made
        // them: a line typed into a category earlier in this call and emptied since would
        // otherwise leave its amounts in the totals record, which no row then gives.
        bringCategoryTotalsUpToDate();
        view_.dialogs().systemMessage(withText("Fout: Woning Edit", e));
        return true;
    }
    // A client opened where nothing can be written got no totals record (see ensureTotalsRow):
    // nothing was formed for the host, and nothing could be stored.
    if (!dm_.mayWrite() && dm_.Tbl_Totalen.isOpen() && dm_.Tbl_Totalen.recordCount() == 0) return true;
    const bool inkomstenCurrent = data::InkomstenTotalsCurrent;
    const bool aftrekCurrent = data::AftrekTotalsCurrent;
    try {
        writeTotalsAndHostTotals();
        return true;
    } catch (const std::exception& e) {
        // Rolled back: the marks and the rows on screen go back to what is stored.
        data::InkomstenTotalsCurrent = inkomstenCurrent;
        data::AftrekTotalsCurrent = aftrekCurrent;
        rereadTotals();
        if (dynamic_cast<const FiguresRefused*>(&e) != nullptr) {
            view_.dialogs().systemMessage(withText("Fout: Woning Edit", e));
            return true;
        }
        return view_.dialogs().confirm(
            "De totalen van deze cliënt konden bij het sluiten niet worden opgeslagen:\n" + std::string(e.what()) +
            "\n"
            "OK: toch sluiten; uw invoer is bewaard, maar TotWoning en de host-totalen (B_Totalen, P_Totalen) "
            "blijven zoals ze waren tot u de cliënt opnieuw sluit of herberekent.\n"
            "Annuleren: in het venster blijven en later opnieuw sluiten.");
    }
}

void SavingFlow::writeTotalsAndHostTotals() {
    engine::Database& db = dm_.Qry_Totalen.database();
    // The runs and the host totals are one transaction: a host that found new totals beside old
    // host figures (or one share new and the other old) would file the client by two states of
    // its rows. It is begun only when something is to be written, since a database that may only
    // be read refuses even a write of what it holds.
    std::optional<engine::Transaction> transaction;
    // The client's own row is taken first, as a deletion takes it before the client's other
    // rows: a TotWoning row the runs held ahead of it could wait on a deletion waiting on it.
    const auto begin = [&] {
        transaction.emplace(db);
        try {
            dm_.requireClientExists();
        } catch (const data::ClientGoneError& e) {
            throw FiguresRefused(e.what());
        }
    };
    if (dm_.totalsToWrite()) begin();
    // The totals runs otherwise wait for the next tab change; a close straight after typing
    // would hand the host figures of the rows as they were before.
    if (auto failure = dm_.bringTotalsUpToDate()) throw engine::EngineError(*failure);
    if (dm_.Tbl_Totalen.isOpen()) dm_.Tbl_Totalen.refresh();
    const std::int32_t client = callState_.ClientID;
    try {
        requireClientRow(dm_.Tbl_Totalen, *dm_.Tbl_TotalenID, client);
        if (const auto& error = dm_.overviewFiguresError()) throw engine::EngineError(*error);
    } catch (const engine::EngineError& e) {
        throw FiguresRefused(e.what());
    }

    struct HostRow {
        engine::Dataset& dataset;
        engine::Field* id;
        engine::Field* woning;
        engine::Field* aftrek;
        engine::Field* share;
        engine::Field* deduction;
    };
    const HostRow rows[] = {
        {dm_.Tbl_B_EindTotaal, dm_.Tbl_B_EindTotaalID, dm_.Tbl_B_EindTotaalWONING, dm_.Tbl_B_EindTotaalAftrek_EWschuld,
         dm_.Tbl_TotalenCALC_AANDEELBELPL, dm_.Tbl_TotalenCALC_AFTREK_EWSCHULD_BPL},
        {dm_.Tbl_P_EindTotaal, dm_.Tbl_P_EindTotaalID, dm_.Tbl_P_EindTotaalWONING, dm_.Tbl_P_EindTotaalAftrek_EWschuld,
         dm_.Tbl_TotalenCALC_AANDEELPARTNER, dm_.Tbl_TotalenCALC_AFTREK_EWSCHULD_PAR},
    };
    for (const HostRow& row : rows) {
        const auto holds = [](const engine::Field& stored, const engine::Field& figure) {
            return !stored.isNull() && stored.asCurrency() == figure.asCurrency();
        };
        if (row.dataset.isOpen() && row.dataset.recordCount() > 0 && !row.id->isNull() &&
            row.id->asInteger() == client && holds(*row.woning, *row.share) && holds(*row.aftrek, *row.deduction))
            continue;
        if (!transaction) begin();
        if (!row.dataset.isOpen()) throw FiguresRefused("Tabel " + row.dataset.tableName() + " is niet geopend");
        row.dataset.edit();
        try {
            requireClientRow(row.dataset, *row.id, client);
        } catch (const engine::EngineError& e) {
            row.dataset.cancel();
            throw FiguresRefused(e.what());
        }
        row.woning->setCurrency(row.share->asCurrency());
        row.aftrek->setCurrency(row.deduction->asCurrency());
        row.dataset.post();
        row.dataset.saveChanges();
    }
    if (transaction) transaction->commit();
}

void SavingFlow::rereadTotals() {
    for (engine::Dataset* dataset : {&dm_.Tbl_Totalen, &dm_.Tbl_B_EindTotaal, &dm_.Tbl_P_EindTotaal}) {
        try {
            if (!dataset->isOpen()) continue;
            dataset->cancel();
            dataset->refresh();
        } catch (const std::exception&) {
            // Read again at the next close or page change; the question that follows says what failed.
        }
    }
}

void SavingFlow::closeTables() {
    try {
        for (engine::Dataset* dataset : {&dm_.Tbl_WoningInkomsten, &dm_.Tbl_Woningaftr, &dm_.Tbl_Totalen,
                                         &dm_.Tbl_B_EindTotaal, &dm_.Tbl_P_EindTotaal, &dm_.Tbl_Belastingplichtige})
            if (dataset->isOpen()) dataset->close();
    } catch (const std::exception& e) {
        view_.dialogs().systemMessage(withText("Fout: Woning", e));
    }
}

}  // namespace woning::entry
