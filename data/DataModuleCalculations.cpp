// The data module's calculations: the notional rental value at post, the overview figures of the
// totals record, the borrowing rule and the two category totals runs. The arithmetic is calc's.
#include "calc/BorrowingRule.h"
#include "calc/CategoryTotals.h"
#include "calc/OverviewFigures.h"
#include "data/CallState.h"
#include "data/DataModule.h"
#include "data/Dialogs.h"
#include "data/RecordRules.h"
#include "data/StoredRows.h"
#include "data/TotalsMarks.h"
#include "data/WindowNotifications.h"
#include "engine/Errors.h"
#include "engine/StoredValueCheck.h"

#include <functional>
#include <optional>
#include <string>

namespace woning::data {

namespace {

std::optional<engine::Date> dateOrEmpty(const engine::Field& field) {
    if (field.isNull()) return std::nullopt;
    return field.asDate();
}

// Forwards a run's progress to the window's progress bar of that run.
class ProgressToWindow : public calc::TotalsProgress {
public:
    ProgressToWindow(WindowNotifications& window, calc::TotalsRun run) : window_(window), run_(run) {}
    void started(int steps) override { window_.totalsStarted(run_, steps); }
    void step() override { window_.totalsStep(run_); }
    void finished() override { window_.totalsFinished(run_); }

private:
    WindowNotifications& window_;
    calc::TotalsRun run_;
};

bool& totalsMark(calc::TotalsRun run) {
    return run == calc::TotalsRun::Dwelling ? InkomstenTotalsCurrent : AftrekTotalsCurrent;
}

// One category totals run for the call's client with its progress bar; a failure comes back as
// the text of its message.
std::optional<std::string> runTotalsWithProgress(TDataModule1& dm, calc::TotalsRun run) {
    ProgressToWindow progress(dm.notifications(), run);
    try {
        // Sums over a dwelling whose period gives no notional rental value would be figures
        // formed from it.
        std::function<void()> rowsCheck;
        if (run == calc::TotalsRun::Dwelling) rowsCheck = [&dm] { dm.requireUsableDwellingPeriods(); };
        calc::runTotals(run, dm.Qry_Totalen, dm.callState().ClientID, totalsMark(run), progress, rowsCheck);
    } catch (const engine::SilentStop&) {
        throw;
    } catch (const std::exception& error) {
        return calc::totalsFailureMessage(run, error);
    }
    return std::nullopt;
}

}  // namespace

// Empty dates count as the first and the last day of the fiscal year (the grid offers those for
// empty cells), so a row posted without a period gets the value of the whole year.
// A period typed the wrong way round would give a negative value and lower the client's income.
void TDataModule1::Tbl_WoningInkomstenBeforePost(engine::Dataset&) {
    requireClientExists();
    const int year = rules::fiscalYearNumber(callState_.Belastingjaar);
    const auto van = dateOrEmpty(*Tbl_WoningInkomstenVAN);
    const auto tot = dateOrEmpty(*Tbl_WoningInkomstenTOT);
    // A date outside the year is refused when typed; one stored by another program and left as
    // it was while another field changed is refused here, as a reversed period is.
    if (const auto refusal = periodRefusal(van, tot, year)) throw engine::ModuleError(*refusal);
    const engine::Currency value =
        dwellingForfait(Tbl_WoningInkomstenWOZ->asCurrency(), Tbl_WoningInkomstenPERC_GERECHT->asCurrency(), van, tot,
                        year, Tbl_WoningInkomstenOMSCHRIJVING->asText(), callState_.ClientID);
    if (!Tbl_WoningInkomsten.isEditing()) Tbl_WoningInkomsten.edit();
    Tbl_WoningInkomstenFORFAIT->setCurrency(value);
}

void TDataModule1::Tbl_WoningalgBijleenChange(engine::Field&) {
    const calc::BorrowingInputs in{
        .OPBRENGST_EW_OUD = Tbl_WoningalgOPBRENGST_EW_OUD->asCurrency(),
        .VERKOOPKOSTEN_EW_OUD = Tbl_WoningalgVERKOOPKOSTEN_EW_OUD->asCurrency(),
        .EW_SCHULD_OUD = Tbl_WoningalgEW_SCHULD_OUD->asCurrency(),
        .AANDEEL_EW_OUD = Tbl_WoningalgAANDEEL_EW_OUD->asCurrency(),
        .EWR_VERLEDEN = Tbl_WoningalgEWR_VERLEDEN->asCurrency(),
        .AANKOOPPRIJS_EW_NIEUW = Tbl_WoningalgAANKOOPPRIJS_EW_NIEUW->asCurrency(),
        .AANKOOPKOSTEN_EW_NIEUW = Tbl_WoningalgAANKOOPKOSTEN_EW_NIEUW->asCurrency(),
        .EW_SCHULD_NIEUW = Tbl_WoningalgEW_SCHULD_NIEUW->asCurrency(),
        .KOSTEN_VERB_EW_NIEUW = Tbl_WoningalgKOSTEN_VERB_EW_NIEUW->asCurrency(),
        .SCHULD_VERB_EW_NIEUW = Tbl_WoningalgSCHULD_VERB_EW_NIEUW->asCurrency(),
        .AFLOS_EW_SCHULD_NIEUW = Tbl_WoningalgAFLOS_EW_SCHULD_NIEUW->asCurrency(),
        .AANDEEL_EW_NIEUW = Tbl_WoningalgAANDEEL_EW_NIEUW->asCurrency(),
    };
    const calc::BorrowingFigures out = calc::borrowingRule(in);
    if (!Tbl_Woningalg.isEditing()) Tbl_Woningalg.edit();
    Tbl_WoningalgEW_RESERVE_EINDJAAR->setCurrency(out.EW_RESERVE_EINDJAAR);
    Tbl_WoningalgBOX1_SCHULD->setCurrency(out.BOX1_SCHULD);
    Tbl_WoningalgBOX3_SCHULD->setCurrency(out.BOX3_SCHULD);
}

// The general record is read as it stands at this moment: a change of the shares or the two
// further incomes shows only when the totals record is read again.
void TDataModule1::Tbl_TotalenCalcFields(engine::Dataset&) {
    try {
        calc::OverviewInputs in;
        in.WONINGFF_CAT1 = Tbl_TotalenWONINGFF_CAT1->asCurrency();
        in.WONINGFF_CAT2 = Tbl_TotalenWONINGFF_CAT2->asCurrency();
        in.WONINGKOSTEN_CAT1 = Tbl_TotalenWONINGKOSTEN_CAT1->asCurrency();
        in.WONINGKOSTEN_CAT2 = Tbl_TotalenWONINGKOSTEN_CAT2->asCurrency();
        // Before the general table is opened there is no general record: its figures count as 0.
        // Linked to the client it shows the client's rows, of which there must be one at most.
        if (Tbl_Woningalg.isOpen() && Tbl_Woningalg.isLinked() && Tbl_Woningalg.recordCount() > 1)
            throw duplicateGeneralRecordError(callState_.ClientID);
        if (Tbl_Woningalg.isOpen()) {
            in.KAPITAALVERZ = Tbl_WoningalgKAPITAALVERZ->asCurrency();
            in.VERHUUR = Tbl_WoningalgVERHUUR->asCurrency();
            in.AANDEELBELPL = Tbl_WoningalgAANDEELBELPL->asCurrency();
            in.AANDEELPARTNER = Tbl_WoningalgAANDEELPARTNER->asCurrency();
        }
        const calc::OverviewFigures out = clientOverviewFigures(in, callState_.ClientID);
        Tbl_TotalenCALC_SUB1->setCurrency(out.CALC_SUB1);
        Tbl_TotalenCALC_SUB2->setCurrency(out.CALC_SUB2);
        Tbl_TotalenCALC_EINDTOTAAL->setCurrency(out.CALC_EINDTOTAAL);
        Tbl_TotalenCALC_AANDEELBELPL->setCurrency(out.CALC_AANDEELBELPL);
        Tbl_TotalenCALC_AANDEELPARTNER->setCurrency(out.CALC_AANDEELPARTNER);
        Tbl_TotalenCALC_AFTREK_EWSCHULD_BPL->setCurrency(out.CALC_AFTREK_EWSCHULD_BPL);
        Tbl_TotalenCALC_AFTREK_EWSCHULD_PAR->setCurrency(out.CALC_AFTREK_EWSCHULD_PAR);
        overviewFiguresError_.reset();
    } catch (const engine::SilentStop&) {
        throw;
    } catch (const std::exception& error) {
        // Reading the record must succeed all the same. The error is kept so that the close does
        // not hand the host empty figures as if they were the client's; a record read several
        // times while opening would otherwise repeat the same message.
        const std::string text = error.what();
        const bool known = overviewFiguresError_ == text;
        overviewFiguresError_ = text;
        if (!known) dialogs_->systemMessage(std::string("Fout: Berekening in calcfield") + "\n" + text);
    }
}

void TDataModule1::requireUsableDwellingPeriods() const {
    if (!Tbl_WoningInkomsten.isOpen()) return;
    const int year = rules::fiscalYearNumber(callState_.Belastingjaar);
    // The rows as stored, which the totals' statements sum: a pending edit is judged at its post.
    // A date that breaks the storage form is reported as such by the fields; only dates that read
    // are judged here.
    const auto dateAt = [this](int row, const engine::Field& field) -> std::optional<std::optional<engine::Date>> {
        const engine::Value value = Tbl_WoningInkomsten.storedValueAt(row, field);
        if (engine::isNull(value)) return std::optional<engine::Date>();
        if (const auto* date = std::get_if<engine::Date>(&value)) return std::optional<engine::Date>(*date);
        return std::nullopt;
    };
    for (int row = 0; row < Tbl_WoningInkomsten.recordCount(); ++row) {
        const auto van = dateAt(row, *Tbl_WoningInkomstenVAN);
        const auto tot = dateAt(row, *Tbl_WoningInkomstenTOT);
        if (!van || !tot) continue;
        const auto refusal = periodRefusal(*van, *tot, year);
        if (!refusal) continue;
        const engine::Value description = Tbl_WoningInkomsten.storedValueAt(row, *Tbl_WoningInkomstenOMSCHRIJVING);
        const auto* text = std::get_if<std::string>(&description);
        throw engine::StoredValueError("Tabel Woning, cliënt " + std::to_string(callState_.ClientID) + ": " +
                                       refusedPeriodText(*refusal, text ? *text : "", *van, *tot, year));
    }
}

void TDataModule1::requireTextDates() {
    static constexpr std::string_view dates[] = {"VAN", "TOT"};
    engine::requireTextDates(Qry_Totalen.database(), "Woning", callState_.ClientID, dates);
}

void TDataModule1::requireUsableCategories() const {
    const std::int64_t id = callState_.ClientID;
    const auto stored = [](const engine::Dataset& rows, int row, const engine::Field* field) {
        return rows.storedValueAt(row, *field);
    };
    if (const engine::Dataset& rows = Tbl_WoningInkomsten; rows.isOpen())
        for (int row = 0; row < rows.recordCount(); ++row)
            storedDwellingCategory(stored(rows, row, Tbl_WoningInkomstenCAT), stored(rows, row, Tbl_WoningInkomstenWOZ),
                                   id);
    if (const engine::Dataset& rows = Tbl_Woningaftr; rows.isOpen())
        for (int row = 0; row < rows.recordCount(); ++row)
            storedCostCategory(stored(rows, row, Tbl_WoningaftrCAT), stored(rows, row, Tbl_WoningaftrSALDO),
                               stored(rows, row, Tbl_WoningaftrKOSTEN), id);
}

void TDataModule1::requireRuleForfaits() const {
    if (!Tbl_WoningInkomsten.isOpen()) return;
    const int year = rules::fiscalYearNumber(callState_.Belastingjaar);
    const engine::Dataset& rows = Tbl_WoningInkomsten;
    for (int row = 0; row < rows.recordCount(); ++row) {
        // Read as the fields read them: a value that breaks the storage form is the fields' finding.
        const auto amount = [&](const engine::Field& field) {
            return engine::storedAmount(rows.storedValueAt(row, field), "Woning", field.name(), callState_.ClientID);
        };
        const auto date = [&](const engine::Field& field) -> std::optional<engine::Date> {
            const engine::Value value = rows.storedValueAt(row, field);
            if (const auto* stored = std::get_if<engine::Date>(&value)) return *stored;
            return std::nullopt;
        };
        const engine::Value description = rows.storedValueAt(row, *Tbl_WoningInkomstenOMSCHRIJVING);
        const auto* text = std::get_if<std::string>(&description);
        const StoredDwelling dwelling{text ? std::string_view(*text) : std::string_view(),
                                      amount(*Tbl_WoningInkomstenWOZ), amount(*Tbl_WoningInkomstenPERC_GERECHT),
                                      date(*Tbl_WoningInkomstenVAN), date(*Tbl_WoningInkomstenTOT)};
        if (const auto refusal = storedForfaitRefusal(dwelling, amount(*Tbl_WoningInkomstenFORFAIT), year,
                                                      callState_.ClientID))
            throw engine::StoredValueError(*refusal);
    }
}

void TDataModule1::runInkomstenTotals() {
    if (auto failure = runTotalsWithProgress(*this, calc::TotalsRun::Dwelling)) dialogs_->systemMessage(*failure);
}

void TDataModule1::runAftrekTotals() {
    if (auto failure = runTotalsWithProgress(*this, calc::TotalsRun::Cost)) dialogs_->systemMessage(*failure);
}

bool TDataModule1::totalsToWrite() {
    bool any = false;
    for (calc::TotalsRun run : {calc::TotalsRun::Dwelling, calc::TotalsRun::Cost}) {
        bool& current = totalsMark(run);
        if (current) continue;
        try {
            // A row started and dropped, or put into edit and left as it was, marks its totals as
            // changed; a run would only write what is stored, which a database that may only be
            // read refuses.
            if (!calc::totalsWouldChange(run, Qry_Totalen, callState_.ClientID)) {
                current = true;
                continue;
            }
        } catch (const engine::SilentStop&) {
            throw;
        } catch (const std::exception&) {
            // The run itself meets the same failure and says it in its own words.
        }
        any = true;
    }
    return any;
}

std::optional<std::string> TDataModule1::bringTotalsUpToDate() {
    for (calc::TotalsRun run : {calc::TotalsRun::Dwelling, calc::TotalsRun::Cost})
        if (auto failure = runTotalsWithProgress(*this, run)) return failure;
    return std::nullopt;
}

}  // namespace woning::data
