#pragma once

#include "engine/DataSource.h"
#include "engine/Dataset.h"
#include "engine/Field.h"
#include "engine/Query.h"

#include <array>
#include <optional>
#include <string>

namespace woning::data {

struct CallState;
class Dialogs;
class WindowNotifications;

// The data module: every dataset of the module, its persistent fields with their formats, the
// data sources the window's controls bind to, and the handlers of the dataset, field and data
// source events (bound in the constructor). Handlers reach other datasets through this object,
// the call state through the reference given at construction, and the window only through
// Dialogs and WindowNotifications.
//
// Construction opens nothing and sets no alias; DataModuleCreate() switches every dataset and the
// query to the alias "ZURV13". Links and indexes are set by the window when it is shown.
//
// Destruction closes whatever is still open, without raising any handler, so a window that is
// already gone is never called.
class TDataModule1 {
public:
    // callState must outlive the data module; it is read, never written, and is the module-wide
    // call state, so the handlers always see the latest call. dialogs and notifications are the
    // window's; setWindow() rebinds them.
    TDataModule1(const CallState& callState, Dialogs& dialogs, WindowNotifications& notifications);
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    void setWindow(Dialogs& dialogs, WindowNotifications& notifications);
    const CallState& callState() const { return callState_; }
    Dialogs& dialogs() const { return *dialogs_; }
    WindowNotifications& notifications() const { return *notifications_; }

    // Sets the alias "ZURV13" on every dataset and on the query. Opens nothing.
    void DataModuleCreate();

    // The two category totals runs (calc/CategoryTotals.h) for the call state's client. Each does
    // nothing while its mark (TotalsMarks.h) is true; otherwise it writes its sums into the
    // client's "TotWoning" row by SQL, reporting progress through WindowNotifications, and sets the
    // mark true. A failure is shown as a system message ("Probleem met Query inkomsten ()" /
    // "Fout: Berekening aftrekposten", a line feed, the error's text) and goes no further; the run
    // then writes none of its totals and leaves its mark false, so the next trigger tries again.
    // Neither refreshes Tbl_Totalen.
    void runInkomstenTotals();
    void runAftrekTotals();

    // Both runs as the close needs them: each whose mark is false runs, without a message of its
    // own. The result is the failure's text of the first run that failed (its totals unchanged,
    // its mark false), or empty when both category totals are current now.
    std::optional<std::string> bringTotalsUpToDate();

    // Whether bringTotalsUpToDate() would write: a run whose mark is false but whose stored
    // totals are the sums of the rows already has its mark set true here, without a write. Reads
    // only.
    bool totalsToWrite();

    // Throws engine::StoredValueError ("Tabel Woning, cliënt N: " and data::refusedPeriodText) for
    // the first of the client's stored dwelling rows (a pending edit left out) whose period gives
    // no notional rental value
    // (data::periodRefusal: TOT before VAN, a date outside the fiscal year). The dwelling totals
    // run refuses to run over such a row, and the opening and the close say so.
    void requireUsableDwellingPeriods() const;

    // Throws engine::StoredValueError (engine::blobDateError) when a VAN or TOT of the client's
    // dwellings is stored as a BLOB: the fields would read its bytes as a date that recalc and
    // check refuse.
    void requireTextDates();

    // Throws engine::StoredValueError (storedDwellingCategory's or storedCostCategory's text) for
    // the first of the client's stored dwelling or cost rows (a pending edit left out) whose
    // category is no whole number of 0 or more, or is empty beside an amount. The totals runs'
    // statements would leave such a line out of every total without a word; the opening and the
    // close name it as recalc and check do, and the close hands the host no figure without it.
    void requireUsableCategories() const;

    // Throws ClientGoneError (data/ClientRow.h) when the call's client has no row in Belplichtige
    // any more. Every client table checks it before a post, so that nothing is written for a
    // client another desk deleted meanwhile.
    void requireClientExists();

    // False on a database this desk may only read (a copy on a read-only share, a file without
    // write permission): what the window would write for its own sake only is not tried there.
    bool mayWrite();

    // Throws engine::StoredValueError (storedForfaitRefusal's text) for the first of the
    // client's stored dwelling rows (a pending edit left out) whose FORFAIT is not the one the rule
    // gives its WOZ, share and period: the close hands the host no figure formed from it.
    void requireRuleForfaits() const;

    // Why the overview figures of the totals record as last read could not be formed (the error's
    // text), or empty when they were formed without error.
    const std::optional<std::string>& overviewFiguresError() const { return overviewFiguresError_; }

    // The six datasets a save posts, in the order every flow walks them: Tbl_WoningInkomsten,
    // Tbl_Woningaftr, Tbl_Woningalg, Tbl_Totalen, Tbl_B_EindTotaal, Tbl_P_EindTotaal.
    std::array<engine::Dataset*, 6> savedDatasets();
    // Every dataset, in the order of the data module.
    std::array<engine::Dataset*, 8> allDatasets();

    // Datasets, in the order of the data module (DataModuleCreate walks them in this order).
    engine::Dataset Tbl_Belastingplichtige{"Tbl_Belastingplichtige"};
    engine::Dataset Tbl_WoningInkomsten{"Tbl_WoningInkomsten"};
    engine::Dataset Tbl_Woningaftr{"Tbl_Woningaftr"};
    engine::Dataset Tbl_Woningalg{"Tbl_Woningalg"};
    engine::Dataset Tbl_Totalen{"Tbl_Totalen"};
    engine::Dataset Tbl_B_EindTotaal{"Tbl_B_EindTotaal"};
    engine::Dataset Tbl_P_EindTotaal{"Tbl_P_EindTotaal"};
    engine::Dataset Tbl_Landcodes{"Tbl_Landcodes"};
    engine::Query Qry_Totalen{"Qry_Totalen"};

    // Data sources. DtSrc_Belastingplichtige is the master of every linked dataset;
    // DtSrc_Landcodes never lets a control start an edit.
    engine::DataSource DtSrc_WoningInkomsten{"DtSrc_WoningInkomsten", &Tbl_WoningInkomsten};
    engine::DataSource DtSrc_Woningaftr{"DtSrc_Woningaftr", &Tbl_Woningaftr};
    engine::DataSource DtSrc_Belastingplichtige{"DtSrc_Belastingplichtige", &Tbl_Belastingplichtige};
    engine::DataSource DtSrc_Woningalg{"DtSrc_Woningalg", &Tbl_Woningalg};
    engine::DataSource DtSrc_Totalen{"DtSrc_Totalen", &Tbl_Totalen};
    engine::DataSource DtSrc_Landcodes{"DtSrc_Landcodes", &Tbl_Landcodes};

    // Persistent fields ("Belplichtige").
    engine::Field* Tbl_BelastingplichtigeID = nullptr;
    engine::Field* Tbl_BelastingplichtigeCORRESP_NAAM = nullptr;
    engine::Field* Tbl_BelastingplichtigeP_NAAM = nullptr;
    engine::Field* Tbl_BelastingplichtigeFISCAAL_PARTNER = nullptr;

    // "Woning".
    engine::Field* Tbl_WoningInkomstenID = nullptr;
    engine::Field* Tbl_WoningInkomstenCAT = nullptr;
    engine::Field* Tbl_WoningInkomstenWONING = nullptr;
    engine::Field* Tbl_WoningInkomstenOMSCHRIJVING = nullptr;
    engine::Field* Tbl_WoningInkomstenWOZ = nullptr;
    engine::Field* Tbl_WoningInkomstenPERC_GERECHT = nullptr;
    engine::Field* Tbl_WoningInkomstenVAN = nullptr;
    engine::Field* Tbl_WoningInkomstenTOT = nullptr;
    engine::Field* Tbl_WoningInkomstenFORFAIT = nullptr;

    // "Woningaftr".
    engine::Field* Tbl_WoningaftrID = nullptr;
    engine::Field* Tbl_WoningaftrCAT = nullptr;
    engine::Field* Tbl_WoningaftrOMSCHRIJVING = nullptr;
    engine::Field* Tbl_WoningaftrSALDO = nullptr;
    engine::Field* Tbl_WoningaftrKOSTEN = nullptr;

    // "Woningalg".
    engine::Field* Tbl_WoningalgID = nullptr;
    engine::Field* Tbl_WoningalgAANGEVER = nullptr;
    engine::Field* Tbl_WoningalgKAPITAALVOORDEEL = nullptr;
    engine::Field* Tbl_WoningalgKAPITAALVERZ = nullptr;
    engine::Field* Tbl_WoningalgVRIJST_EW_KAPVERZ = nullptr;
    engine::Field* Tbl_WoningalgVERHUUR = nullptr;
    engine::Field* Tbl_WoningalgAANDEELPARTNER = nullptr;
    engine::Field* Tbl_WoningalgAANDEELBELPL = nullptr;
    engine::Field* Tbl_WoningalgGEBR_VRIJ_KAPVERZ = nullptr;
    engine::Field* Tbl_WoningalgLANDCODE = nullptr;
    engine::Field* Tbl_WoningalgEW_RESERVE_EINDJAAR = nullptr;
    engine::Field* Tbl_WoningalgOPBRENGST_EW_OUD = nullptr;
    engine::Field* Tbl_WoningalgVERKOOPKOSTEN_EW_OUD = nullptr;
    engine::Field* Tbl_WoningalgEW_SCHULD_OUD = nullptr;
    engine::Field* Tbl_WoningalgAANDEEL_EW_OUD = nullptr;
    engine::Field* Tbl_WoningalgEWR_VERLEDEN = nullptr;
    engine::Field* Tbl_WoningalgAANKOOPPRIJS_EW_NIEUW = nullptr;
    engine::Field* Tbl_WoningalgAANKOOPKOSTEN_EW_NIEUW = nullptr;
    engine::Field* Tbl_WoningalgEW_SCHULD_NIEUW = nullptr;
    engine::Field* Tbl_WoningalgKOSTEN_VERB_EW_NIEUW = nullptr;
    engine::Field* Tbl_WoningalgSCHULD_VERB_EW_NIEUW = nullptr;
    engine::Field* Tbl_WoningalgAFLOS_EW_SCHULD_NIEUW = nullptr;
    engine::Field* Tbl_WoningalgAANDEEL_EW_NIEUW = nullptr;
    engine::Field* Tbl_WoningalgBOX1_SCHULD = nullptr;
    engine::Field* Tbl_WoningalgBOX3_SCHULD = nullptr;

    // "TotWoning"; the CALC_ fields are calculated, not stored.
    engine::Field* Tbl_TotalenID = nullptr;
    engine::Field* Tbl_TotalenWONINGKOSTEN_CAT1 = nullptr;
    engine::Field* Tbl_TotalenWONINGKOSTEN_CAT2 = nullptr;
    engine::Field* Tbl_TotalenKOSTEN = nullptr;
    engine::Field* Tbl_TotalenWONINGFF_CAT1 = nullptr;
    engine::Field* Tbl_TotalenWONINGFF_CAT2 = nullptr;
    engine::Field* Tbl_TotalenWONINGFF = nullptr;
    engine::Field* Tbl_TotalenKAPITAALVERZ = nullptr;
    engine::Field* Tbl_TotalenVERHUUR = nullptr;
    engine::Field* Tbl_TotalenERFPACHT = nullptr;
    engine::Field* Tbl_TotalenAANGEVER = nullptr;
    engine::Field* Tbl_TotalenCALC_SUB1 = nullptr;
    engine::Field* Tbl_TotalenCALC_SUB2 = nullptr;
    engine::Field* Tbl_TotalenCALC_AANDEELBELPL = nullptr;
    engine::Field* Tbl_TotalenCALC_AANDEELPARTNER = nullptr;
    engine::Field* Tbl_TotalenCALC_EINDTOTAAL = nullptr;
    engine::Field* Tbl_TotalenWOZ_CAT2 = nullptr;
    engine::Field* Tbl_TotalenCALC_AFTREK_EWSCHULD_BPL = nullptr;
    engine::Field* Tbl_TotalenCALC_AFTREK_EWSCHULD_PAR = nullptr;

    // "B_Totalen.DB" and "P_Totalen": the two host totals fields the module writes at close.
    engine::Field* Tbl_B_EindTotaalID = nullptr;
    engine::Field* Tbl_B_EindTotaalWONING = nullptr;
    engine::Field* Tbl_B_EindTotaalAftrek_EWschuld = nullptr;
    engine::Field* Tbl_P_EindTotaalID = nullptr;
    engine::Field* Tbl_P_EindTotaalWONING = nullptr;
    engine::Field* Tbl_P_EindTotaalAftrek_EWschuld = nullptr;

    // Dwelling rows: the four row events set InkomstenTotalsCurrent false; a new row tells the
    // window (newRow); before-post stores the notional rental value in FORFAIT.
    void Tbl_WoningInkomstenAfterInsert(engine::Dataset& dataSet);
    void Tbl_WoningInkomstenAfterEdit(engine::Dataset& dataSet);
    void Tbl_WoningInkomstenAfterPost(engine::Dataset& dataSet);
    void Tbl_WoningInkomstenAfterDelete(engine::Dataset& dataSet);
    void Tbl_WoningInkomstenNewRecord(engine::Dataset& dataSet);
    void Tbl_WoningInkomstenBeforePost(engine::Dataset& dataSet);
    // Shows the monument reminder each time category 2 is stored; accepts every value.
    void Tbl_WoningInkomstenCATValidate(engine::Field& sender);
    // Refuse (engine::ModuleError with the rule's message) a percentage above 100 / a date
    // outside the fiscal year; a cleared date is refused too.
    void Tbl_WoningInkomstenPERC_GERECHTValidate(engine::Field& sender);
    void Tbl_WoningInkomstenVANValidate(engine::Field& sender);
    void Tbl_WoningInkomstenTOTValidate(engine::Field& sender);

    // Cost rows: the four row events set AftrekTotalsCurrent false; a new row tells the window.
    void Tbl_WoningaftrAfterInsert(engine::Dataset& dataSet);
    void Tbl_WoningaftrAfterEdit(engine::Dataset& dataSet);
    void Tbl_WoningaftrAfterPost(engine::Dataset& dataSet);
    void Tbl_WoningaftrAfterDelete(engine::Dataset& dataSet);
    void Tbl_WoningaftrNewRecord(engine::Dataset& dataSet);

    // Shares: each at most 100, and the two together at most 100 against the value the other
    // field holds. The shares in the sold and the new dwelling: each at most 100.
    void Tbl_WoningalgAANDEELBELPLValidate(engine::Field& sender);
    void Tbl_WoningalgAANDEELPARTNERValidate(engine::Field& sender);
    void Tbl_WoningalgAANDEEL_EW_OUDValidate(engine::Field& sender);
    void Tbl_WoningalgAANDEEL_EW_NIEUWValidate(engine::Field& sender);
    // Change handler of the twelve borrowing-rule inputs: recomputes EW_RESERVE_EINDJAAR,
    // BOX1_SCHULD and BOX3_SCHULD of the same record.
    void Tbl_WoningalgBijleenChange(engine::Field& sender);

    // Fills the seven CALC_ fields from the totals record and Tbl_Woningalg's current record; a
    // client with more than one general record (linked) gets none of them. An error is shown ("Fout: Berekening in calcfield", a line feed, its text) and goes no further;
    // all seven figures stay empty and overviewFiguresError() holds the text. The same error met
    // again at the next read, before the figures were formed once, is not shown a second time.
    void Tbl_TotalenCalcFields(engine::Dataset& dataSet);

    // Tell the window the editing state changed, with the status bar of the dataset's tab.
    void DtSrc_WoningInkomstenStateChange(engine::DataSource& sender);
    void DtSrc_WoningaftrStateChange(engine::DataSource& sender);
    void DtSrc_WoningalgStateChange(engine::DataSource& sender);

private:
    void declareFields();
    void bindEvents();
    void unbindEvents();

    const CallState& callState_;
    Dialogs* dialogs_;
    WindowNotifications* notifications_;
    std::optional<std::string> overviewFiguresError_;
};

}  // namespace woning::data
