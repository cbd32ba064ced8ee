#include "entry/SavingFlow.h"

#include "data/CallState.h"
#include "data/DataModule.h"
#include "data/Dialogs.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Transaction.h"
#include "entry/OpeningFlow.h"
#include "entry/Platform.h"

#include <exception>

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
        if (!dataset->isEditing()) dataset->edit();
        if (!dataset->isEditing()) return {};
        dataset->post();
        dataset->saveChanges();
        reported = dataset->name();
        dataset->refresh();
    } catch (const engine::RowChangedError& refusal) {
        takeOverOrStay(*dataset, refusal);
        return {};
    } catch (const std::exception& e) {
        if (view_.shownErrors().first(e)) view_.dialogs().warning(withText("Fout: ", e));
    }
    return reported;
}

void SavingFlow::saveCurrent(const FocusedControl& control) {
    if (postBehindControl(control) == dm_.Tbl_Woningaftr.name()) dm_.runAftrekTotals();
    // The second post puts the same dataset through edit and post again, which marks its totals
    // as changed once more; the dwelling run depends on that order being kept.
    if (postBehindControl(control) == dm_.Tbl_WoningInkomsten.name()) dm_.runInkomstenTotals();
}

void SavingFlow::saveAll() { postEditedDatasets(true); }

void SavingFlow::postEditedDatasets(bool ask) {
    try {
        for (engine::Dataset* dataset : dm_.savedDatasets()) {
            if (!dataset->isEditing()) continue;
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
        if (view_.shownErrors().first(e)) view_.dialogs().systemMessage(withText("Fout: Woning Post", e));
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

void SavingFlow::Afsluiten1Click() {
    view_.shownErrors().newAction();
    closeCommandRunning_ = true;
    try {
        if (!callEnded()) {
            const DroppedRows dropped = dropEmptyRows();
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

bool SavingFlow::systemCommand() {
    // The close box's command goes on in the close query, which belongs to the same action.
    view_.shownErrors().newAction();
    if (callEnded()) return true;
    try {
        saveCurrentUnlessDropped(dropEmptyRows());
        return true;
    } catch (const engine::SilentStop&) {
        return false;
    } catch (...) {
        view_.applicationError(std::current_exception());
        return false;
    }
}

bool SavingFlow::GTDBForm1GTOnCloseQuery() {
    if (callEnded()) return true;
    try {
        // A table that never opened (its opening failed when the window was shown) has nothing to
        // post; refreshing it would only fail and keep the window from ever closing.
        for (engine::Dataset* dataset :
             {&dm_.Tbl_WoningInkomsten, &dm_.Tbl_Woningaftr, &dm_.Tbl_Woningalg, &dm_.Tbl_Totalen}) {
            if (!dataset->isOpen()) continue;
            try {
                dataset->refresh();
            } catch (const engine::RowChangedError& refusal) {
                takeOverOrStay(*dataset, refusal);
            }
        }
        engine::Dataset& shares = dm_.Tbl_Woningalg;
        if (shares.isOpen() && shares.fieldByName("AANDEELBELPL").isNull() &&
            shares.fieldByName("AANDEELPARTNER").isNull())
            return view_.dialogs().confirm(
                "Er is nog geen aandeel woning ingevuld.\n"
                "Weet u zeker dat u deze module nu wilt verlaten ?");
        return true;
    } catch (...) {
        view_.applicationError(std::current_exception());
        return false;
    }
}

void SavingFlow::FormClose() {
    try {
        if (!callEnded()) {
            // The close query has settled every edit the user could still keep; what is refused
            // now is dropped with its table below.
            postEditedDatasets(false);
            writeHostTotals();
        }
        closeTables();
        view_.platform().restoreHostWindow(callState_.HostWindow);
    } catch (...) {
        view_.applicationError(std::current_exception());
    }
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

void SavingFlow::writeHostTotals() {
    try {
        // The totals runs otherwise wait for the next tab change; a close straight after typing
        // would hand the host figures of the rows as they were before. Figures that are stale or
        // that could not be formed never replace what the host holds.
        if (auto failure = dm_.bringTotalsUpToDate()) throw engine::EngineError(*failure);
        // The totals were formed from these rows, maybe by another program: a value in them that
        // breaks the storage contract makes every figure formed from them suspect.
        dm_.Tbl_WoningInkomsten.requireReadableRows();
        dm_.Tbl_Woningaftr.requireReadableRows();
        dm_.requireUsableDwellingPeriods();
        if (dm_.Tbl_Totalen.isOpen()) dm_.Tbl_Totalen.refresh();
        const std::int32_t client = callState_.ClientID;
        requireClientRow(dm_.Tbl_Totalen, *dm_.Tbl_TotalenID, client);
        if (const auto& error = dm_.overviewFiguresError()) throw engine::EngineError(*error);

        struct HostRow {
            engine::Dataset& dataset;
            engine::Field* id;
            engine::Field* woning;
            engine::Field* aftrek;
            engine::Field* share;
            engine::Field* deduction;
        };
        const HostRow rows[] = {
            {dm_.Tbl_B_EindTotaal, dm_.Tbl_B_EindTotaalID, dm_.Tbl_B_EindTotaalWONING,
             dm_.Tbl_B_EindTotaalAftrek_EWschuld, dm_.Tbl_TotalenCALC_AANDEELBELPL,
             dm_.Tbl_TotalenCALC_AFTREK_EWSCHULD_BPL},
            {dm_.Tbl_P_EindTotaal, dm_.Tbl_P_EindTotaalID, dm_.Tbl_P_EindTotaalWONING,
             dm_.Tbl_P_EindTotaalAftrek_EWschuld, dm_.Tbl_TotalenCALC_AANDEELPARTNER,
             dm_.Tbl_TotalenCALC_AFTREK_EWSCHULD_PAR},
        };
        // Both host rows or neither: a host that found only the declarant's new share would split
        // the client's result by two different states of the shares.
        engine::Transaction transaction(dm_.Qry_Totalen.database());
        for (const HostRow& row : rows) {
            row.dataset.edit();
            try {
                requireClientRow(row.dataset, *row.id, client);
            } catch (...) {
                row.dataset.cancel();
                throw;
            }
            row.woning->setCurrency(row.share->asCurrency());
            row.aftrek->setCurrency(row.deduction->asCurrency());
            row.dataset.post();
            row.dataset.saveChanges();
        }
        transaction.commit();
    } catch (const std::exception& e) {
        view_.dialogs().systemMessage(withText("Fout: Woning Edit", e));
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
