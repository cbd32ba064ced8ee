#include "data/Constants.h"
#include "data/DataModule.h"

#include <string>

namespace woning::data {

using engine::Alignment;
using engine::FieldDef;
using engine::FieldKind;

namespace {

// The date mask lets the user type dd-mm-yy with an optional first digit in day and month; the
// separators are stored with the text.
constexpr char DateMask[] = "!90/90/00;1;_";

FieldDef plainField(std::string name, FieldKind kind, Alignment alignment) {
    FieldDef def;
    def.name = std::move(name);
    def.kind = kind;
    def.alignment = alignment;
    return def;
}

FieldDef integerField(std::string name) { return plainField(std::move(name), FieldKind::Integer, Alignment::Right); }

// Carries the CAT columns, which makes a category a floating value: the handler of the dwelling's
// CAT reads it with asFloat, and rules::isMonumentCategory rounds it before comparing with 2.
FieldDef numberField(std::string name) { return plainField(std::move(name), FieldKind::Number, Alignment::Right); }

FieldDef moneyField(std::string name, std::string displayFormat = {}, std::string editFormat = {}) {
    FieldDef def = plainField(std::move(name), FieldKind::Money, Alignment::Right);
    def.displayFormat = std::move(displayFormat);
    def.editFormat = std::move(editFormat);
    return def;
}

// The borrowing-rule amounts are shown with thousands separators and edited as bare whole numbers.
FieldDef bijleenField(std::string name) { return moneyField(std::move(name), "#,0", "#"); }

FieldDef textField(std::string name, int size) {
    FieldDef def = plainField(std::move(name), FieldKind::Text, Alignment::Left);
    def.size = size;
    return def;
}

FieldDef dateField(std::string name) {
    FieldDef def = plainField(std::move(name), FieldKind::Date, Alignment::Left);
    def.editMask = DateMask;
    return def;
}

FieldDef calculated(FieldDef def) {
    def.calculated = true;
    return def;
}

// The flag is set beside the formats and clears none of them: EWR_VERLEDEN keeps "#,0" and "#"
// from bijleenField, while Aftrek_EWschuld gets the flag with no format given.
FieldDef currencyDisplay(FieldDef def) {
    def.currencyDisplay = true;
    return def;
}

}  // namespace

void TDataModule1::declareFields() {
    auto& b = Tbl_Belastingplichtige;
    FieldDef clientId = plainField("ID", FieldKind::AutoIncrement, Alignment::Right);
    clientId.readOnly = true;
    Tbl_BelastingplichtigeID = &b.addField(std::move(clientId));
    Tbl_BelastingplichtigeCORRESP_NAAM = &b.addField(textField("CORRESP_NAAM", ClientNameSize));
    Tbl_BelastingplichtigeP_NAAM = &b.addField(textField("P_NAAM", ClientNameSize));
    Tbl_BelastingplichtigeFISCAAL_PARTNER = &b.addField(textField("FISCAAL_PARTNER", 1));

    auto& w = Tbl_WoningInkomsten;
    Tbl_WoningInkomstenID = &w.addField(integerField("ID"));
    Tbl_WoningInkomstenCAT = &w.addField(numberField("CAT"));
    Tbl_WoningInkomstenWONING = &w.addField(integerField("WONING"));
    Tbl_WoningInkomstenOMSCHRIJVING = &w.addField(textField("OMSCHRIJVING", 30));
    Tbl_WoningInkomstenWOZ = &w.addField(moneyField("WOZ", "#,##"));
    Tbl_WoningInkomstenPERC_GERECHT = &w.addField(moneyField("PERC_GERECHT", "#,0"));
    Tbl_WoningInkomstenVAN = &w.addField(dateField("VAN"));
    Tbl_WoningInkomstenTOT = &w.addField(dateField("TOT"));
    Tbl_WoningInkomstenFORFAIT = &w.addField(moneyField("FORFAIT", "#,##"));

    auto& a = Tbl_Woningaftr;
    Tbl_WoningaftrID = &a.addField(integerField("ID"));
    Tbl_WoningaftrCAT = &a.addField(numberField("CAT"));
    Tbl_WoningaftrOMSCHRIJVING = &a.addField(textField("OMSCHRIJVING", 60));
    Tbl_WoningaftrSALDO = &a.addField(moneyField("SALDO", "#,##"));
    Tbl_WoningaftrKOSTEN = &a.addField(moneyField("KOSTEN", "#,##"));

    auto& g = Tbl_Woningalg;
    Tbl_WoningalgID = &g.addField(integerField("ID"));
    Tbl_WoningalgAANGEVER = &g.addField(textField("AANGEVER", 1));
    FieldDef kapitaalvoordeel = textField("KAPITAALVOORDEEL", 1);
    kapitaalvoordeel.editMask = ">C;1;_";
    kapitaalvoordeel.alignment = Alignment::Right;
    Tbl_WoningalgKAPITAALVOORDEEL = &g.addField(std::move(kapitaalvoordeel));
    Tbl_WoningalgKAPITAALVERZ = &g.addField(moneyField("KAPITAALVERZ", "#,##"));
    Tbl_WoningalgVRIJST_EW_KAPVERZ = &g.addField(moneyField("VRIJST_EW_KAPVERZ", "#,0"));
    Tbl_WoningalgVERHUUR = &g.addField(moneyField("VERHUUR", "#,##"));
    Tbl_WoningalgAANDEELPARTNER = &g.addField(moneyField("AANDEELPARTNER"));
    Tbl_WoningalgAANDEELBELPL = &g.addField(moneyField("AANDEELBELPL"));
    Tbl_WoningalgGEBR_VRIJ_KAPVERZ = &g.addField(moneyField("GEBR_VRIJ_KAPVERZ", "#,0"));
    Tbl_WoningalgLANDCODE = &g.addField(textField("LANDCODE", 4));
    Tbl_WoningalgEW_RESERVE_EINDJAAR = &g.addField(bijleenField("EW_RESERVE_EINDJAAR"));
    Tbl_WoningalgOPBRENGST_EW_OUD = &g.addField(bijleenField("OPBRENGST_EW_OUD"));
    Tbl_WoningalgVERKOOPKOSTEN_EW_OUD = &g.addField(bijleenField("VERKOOPKOSTEN_EW_OUD"));
    Tbl_WoningalgEW_SCHULD_OUD = &g.addField(bijleenField("EW_SCHULD_OUD"));
    Tbl_WoningalgAANDEEL_EW_OUD = &g.addField(bijleenField("AANDEEL_EW_OUD"));
    Tbl_WoningalgEWR_VERLEDEN = &g.addField(currencyDisplay(bijleenField("EWR_VERLEDEN")));
    Tbl_WoningalgAANKOOPPRIJS_EW_NIEUW = &g.addField(bijleenField("AANKOOPPRIJS_EW_NIEUW"));
    Tbl_WoningalgAANKOOPKOSTEN_EW_NIEUW = &g.addField(bijleenField("AANKOOPKOSTEN_EW_NIEUW"));
    Tbl_WoningalgEW_SCHULD_NIEUW = &g.addField(bijleenField("EW_SCHULD_NIEUW"));
    Tbl_WoningalgKOSTEN_VERB_EW_NIEUW = &g.addField(bijleenField("KOSTEN_VERB_EW_NIEUW"));
    Tbl_WoningalgSCHULD_VERB_EW_NIEUW = &g.addField(bijleenField("SCHULD_VERB_EW_NIEUW"));
    Tbl_WoningalgAFLOS_EW_SCHULD_NIEUW = &g.addField(bijleenField("AFLOS_EW_SCHULD_NIEUW"));
    Tbl_WoningalgAANDEEL_EW_NIEUW = &g.addField(bijleenField("AANDEEL_EW_NIEUW"));
    Tbl_WoningalgBOX1_SCHULD = &g.addField(bijleenField("BOX1_SCHULD"));
    Tbl_WoningalgBOX3_SCHULD = &g.addField(bijleenField("BOX3_SCHULD"));

    // Every money field of the totals record shows "#,0"; the WONINGSALDO columns of the table are
    // written by the totals statements only and are not declared.
    auto& t = Tbl_Totalen;
    auto total = [](std::string name) { return moneyField(std::move(name), "#,0"); };
    // The category sums are the rows' sums, written by the totals runs alone: a control that let
    // the user type one would hand the host a figure the rows do not give, until the next run.
    auto sum = [&total](std::string name) {
        engine::FieldDef def = total(std::move(name));
        def.readOnly = true;
        return def;
    };
    Tbl_TotalenID = &t.addField(integerField("ID"));
    Tbl_TotalenWONINGKOSTEN_CAT1 = &t.addField(sum("WONINGKOSTEN_CAT1"));
    Tbl_TotalenWONINGKOSTEN_CAT2 = &t.addField(sum("WONINGKOSTEN_CAT2"));
    Tbl_TotalenKOSTEN = &t.addField(sum("KOSTEN"));
    Tbl_TotalenWONINGFF_CAT1 = &t.addField(sum("WONINGFF_CAT1"));
    Tbl_TotalenWONINGFF_CAT2 = &t.addField(sum("WONINGFF_CAT2"));
    Tbl_TotalenWONINGFF = &t.addField(total("WONINGFF"));
    Tbl_TotalenKAPITAALVERZ = &t.addField(sum("KAPITAALVERZ"));
    Tbl_TotalenVERHUUR = &t.addField(total("VERHUUR"));
    Tbl_TotalenERFPACHT = &t.addField(total("ERFPACHT"));
    Tbl_TotalenAANGEVER = &t.addField(textField("AANGEVER", 1));
    Tbl_TotalenCALC_SUB1 = &t.addField(calculated(total("CALC_SUB1")));
    Tbl_TotalenCALC_SUB2 = &t.addField(calculated(total("CALC_SUB2")));
    Tbl_TotalenCALC_AANDEELBELPL = &t.addField(calculated(total("CALC_AANDEELBELPL")));
    Tbl_TotalenCALC_AANDEELPARTNER = &t.addField(calculated(total("CALC_AANDEELPARTNER")));
    Tbl_TotalenCALC_EINDTOTAAL = &t.addField(calculated(total("CALC_EINDTOTAAL")));
    Tbl_TotalenWOZ_CAT2 = &t.addField(sum("WOZ_CAT2"));
    Tbl_TotalenCALC_AFTREK_EWSCHULD_BPL = &t.addField(calculated(total("CALC_AFTREK_EWSCHULD_BPL")));
    Tbl_TotalenCALC_AFTREK_EWSCHULD_PAR = &t.addField(calculated(total("CALC_AFTREK_EWSCHULD_PAR")));

    // The host's totals tables hold more fields; the module declares only the two it writes.
    Tbl_B_EindTotaalID = &Tbl_B_EindTotaal.addField(integerField("ID"));
    Tbl_B_EindTotaalWONING = &Tbl_B_EindTotaal.addField(moneyField("WONING", "#,0"));
    Tbl_B_EindTotaalAftrek_EWschuld = &Tbl_B_EindTotaal.addField(currencyDisplay(moneyField("Aftrek_EWschuld")));
    Tbl_P_EindTotaalID = &Tbl_P_EindTotaal.addField(integerField("ID"));
    Tbl_P_EindTotaalWONING = &Tbl_P_EindTotaal.addField(currencyDisplay(moneyField("WONING")));
    Tbl_P_EindTotaalAftrek_EWschuld = &Tbl_P_EindTotaal.addField(currencyDisplay(moneyField("Aftrek_EWschuld")));

    // Tbl_Landcodes declares nothing: it takes its fields from the table as found.
}

}  // namespace woning::data
