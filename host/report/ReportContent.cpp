/*
 * Turns the data read for one client into a report document: a title, a footer and a list of
 * headings, paragraphs and tables. composeReport calls one add function per section, and they
 * append their blocks to the same list, so the order of the calls is the order in the report.
 * Amounts are printed as handed over: nothing is added up here, so a total row shows a stored or
 * computed figure and not a sum taken from the rows above it.
 */
#include "host/report/ReportContent.h"

#include "engine/Formats.h"
#include "host/FilingChecks.h"
#include "host/HostTotals.h"

#include <utility>

namespace woning::host {

namespace {

using engine::Currency;

std::string amount(Currency value) { return formatTotal(value); }

std::string percent(Currency value) { return engine::formatNumber("", value) + " %"; }

// A category other than 1 or 2 is still printed, with its number and the remark that it counts in
// no total, so that the entry stays visible to the reader.
std::string dwellingCategory(int category) {
    switch (category) {
    case 1: return "Categorie 1: eigen woning";
    case 2: return "Categorie 2: monumentenwoning (hoofdverblijf)";
    default: return "Categorie " + std::to_string(category) + ": telt in geen totaal";
    }
}

// As the explanations of the interest and costs grid name them.
std::string costCategory(int category) {
    switch (category) {
    case 1: return "Categorie 1: rente eigenwoningschuld";
    case 2: return "Categorie 2: erfpacht, opstal en beklemming";
    case 3: return "Categorie 3: financieringskosten eigen woning";
    case 4: return "Categorie 4: rente restschuld vorige eigen woning";
    default: return "Categorie " + std::to_string(category) + ": telt in geen totaal";
    }
}

// An empty start or end counts as the first or last day of the fiscal year, as the notional
// rental value reads it; the report prints the day that counted.
std::string period(const ReportDwelling& dwelling, int fiscalYear) {
    // Each side falls back on its own: for 2013, an empty van with a tot of 30 June gives the
    // period from 1 January to 30 June.
    const engine::Date first = dwelling.van.value_or(engine::Date::fromYmd(fiscalYear, 1, 1));
    const engine::Date last = dwelling.tot.value_or(engine::Date::fromYmd(fiscalYear, 12, 31));
    return first.toLongText() + " \u2013 " + last.toLongText();
}

// The three builders here fill the same block type, its kind first and then the text or the table;
// the part that does not apply stays empty.
ReportBlock heading(std::string text) { return {BlockKind::Heading, std::move(text), {}}; }
ReportBlock paragraph(std::string text) { return {BlockKind::Paragraph, std::move(text), {}}; }
ReportBlock table(ReportTable t) { return {BlockKind::Table, {}, std::move(t)}; }

ReportRow row(std::vector<std::string> cells, RowStyle style = RowStyle::Normal) { return {std::move(cells), style}; }

void addClient(const ReportData& data, std::vector<ReportBlock>& blocks) {
    ReportTable t{{{"", 1.3}, {"", 3.7}}, {}};
    t.rows.push_back(row({"Klantnummer", std::to_string(data.client.id)}));
    t.rows.push_back(row({"Belastingplichtige", data.client.name}));
    // The flag decides, not the name: a partner name present without the flag is not printed in
    // this row.
    t.rows.push_back(row({"Fiscaal partner",
                          data.client.fiscalPartner ? data.client.partnerName : std::string("geen fiscaal partner")}));
    t.rows.push_back(row({"Belastingjaar", std::to_string(data.fiscalYear)}));
    blocks.push_back(table(std::move(t)));
}

void addDwellings(const ReportData& data, std::vector<ReportBlock>& blocks) {
    blocks.push_back(heading("Woningen"));
    // The section keeps its heading when there is nothing to list, so the reader sees that nothing
    // was entered; no total rows follow.
    if (data.dwellings.empty()) {
        blocks.push_back(paragraph("Er zijn geen woningen ingevoerd."));
        return;
    }
    ReportTable t{{{"Omschrijving", 2.9},
                   {"WOZ-waarde", 1.45, true},
                   {"Gerechtigd", 1.1, true},
                   {"Periode", 2.5},
                   {"Forfait", 1.05, true}},
                  {}};
    // Each category's total, from the stored totals record, closes its group of rows.
    const auto& totals = data.categoryTotals;
    // Categories 1 and 2 have a total row; a group of another category ends without one. The WOZ
    // total is filled in for category 2 and left blank for category 1.
    const auto closeGroup = [&](int category) {
        if (category == 1)
            t.rows.push_back(
                row({"Totaal categorie 1", "", "", "", amount(totals.at("WONINGFF_CAT1"))}, RowStyle::Total));
        if (category == 2)
            t.rows.push_back(
                row({"Totaal categorie 2", amount(totals.at("WOZ_CAT2")), "", "", amount(totals.at("WONINGFF_CAT2"))},
                    RowStyle::Total));
    };
    // Groups are found by comparing neighbours, so the dwellings must come sorted by category. For
    // categories 1, 1, 2 a group row precedes the first and third dwelling and a total follows the
    // second and third. In the order 1, 2, 1 category 1 would appear twice, both times with its
    // full total.
    for (std::size_t i = 0; i < data.dwellings.size(); ++i) {
        const ReportDwelling& d = data.dwellings[i];
        if (i == 0 || d.category != data.dwellings[i - 1].category)
            t.rows.push_back(row({dwellingCategory(d.category)}, RowStyle::Group));
        t.rows.push_back(
            row({d.description, amount(d.woz), percent(d.percGerecht), period(d, data.fiscalYear), amount(d.forfait)}));
        // The test for the last dwelling must come first, as it keeps the next index within the
        // list.
        if (i + 1 == data.dwellings.size() || data.dwellings[i + 1].category != d.category) closeGroup(d.category);
    }
    blocks.push_back(table(std::move(t)));
}

void addCostLines(const ReportData& data, std::vector<ReportBlock>& blocks) {
    blocks.push_back(heading("Rente en kosten"));
    if (data.costLines.empty()) {
        blocks.push_back(paragraph("Er zijn geen rente- of kostenposten ingevoerd."));
        return;
    }
    ReportTable t{{{"Omschrijving", 5.0}, {"Eigenwoningschuld", 1.8, true}, {"Rente / kosten", 1.6, true}}, {}};
    int category = 0;
    // Needed because category starts at 0: without it a first line of category 0 would get no
    // group row.
    bool first = true;
    for (const ReportCostLine& line : data.costLines) {
        if (first || line.category != category) t.rows.push_back(row({costCategory(line.category)}, RowStyle::Group));
        first = false;
        category = line.category;
        t.rows.push_back(row({line.description, amount(line.saldo), amount(line.kosten)}));
    }
    // The totals stand after all the groups and not under each one, because the first of them
    // covers categories 1, 3 and 4 together.
    const auto& totals = data.categoryTotals;
    t.rows.push_back(
        row({"Rente / kosten geldleningen (categorie 1, 3 en 4)", "", amount(totals.at("WONINGKOSTEN_CAT1"))},
            RowStyle::Total));
    t.rows.push_back(row({"Erfpacht / opstal / beklemming (categorie 2)", "", amount(totals.at("WONINGKOSTEN_CAT2"))},
                         RowStyle::Total));
    blocks.push_back(table(std::move(t)));
}

void addOverview(const ReportData& data, std::vector<ReportBlock>& blocks) {
    const calc::OverviewInputs& in = data.overviewInputs;
    const calc::OverviewFigures& f = data.overview;
    blocks.push_back(heading("Overzicht"));
    ReportTable t{{{"", 5.2}, {"Bedrag", 1.6, true}}, {}};
    t.rows.push_back(row({"Eigenwoningforfait", amount(in.WONINGFF_CAT1)}));
    t.rows.push_back(row({"Monumentenwoning", amount(in.WONINGFF_CAT2)}));
    t.rows.push_back(row({"Belast deel kapitaalverzekering", amount(in.KAPITAALVERZ)}));
    t.rows.push_back(row({"Tijdelijke verhuur", amount(in.VERHUUR)}));
    // The CALC_ figures come from the computed overview and the rows above them from its inputs;
    // nothing here checks one against the other.
    t.rows.push_back(row({"Subtotaal inkomsten", amount(f.CALC_SUB1)}, RowStyle::Total));
    t.rows.push_back(row({"Rente / kosten geldleningen", amount(in.WONINGKOSTEN_CAT1)}));
    t.rows.push_back(row({"Erfpacht / opstal / beklemming", amount(in.WONINGKOSTEN_CAT2)}));
    t.rows.push_back(row({"Subtotaal kosten", amount(f.CALC_SUB2)}, RowStyle::Total));
    t.rows.push_back(row({"Opbrengst - kosten", amount(f.CALC_EINDTOTAAL)}, RowStyle::Total));
    blocks.push_back(table(std::move(t)));

    blocks.push_back(heading("Verdeling"));
    // The partner column appears for a recorded fiscal partner, and also when the partner's share,
    // balance or deduction is not zero, so that no such amount is dropped. A share of 40 without
    // the flag still gives the column.
    const bool partner = data.client.fiscalPartner || in.AANDEELPARTNER != Currency() ||
                         f.CALC_AANDEELPARTNER != Currency() || f.CALC_AFTREK_EWSCHULD_PAR != Currency();
    ReportTable split{{{"", 5.0}, {"Belastingplichtige", 1.8, true}}, {}};
    if (partner) split.columns.push_back({"Partner", 1.8, true});
    // Leaves out the partner's text under the same condition that leaves out the column, so that
    // rows and header keep the same number of cells.
    const auto line = [partner](std::string label, std::string declarant, std::string partnerText) {
        std::vector<std::string> cells{std::move(label), std::move(declarant)};
        if (partner) cells.push_back(std::move(partnerText));
        return cells;
    };
    split.rows.push_back(row(line("Aandeel", percent(in.AANDEELBELPL), percent(in.AANDEELPARTNER))));
    split.rows.push_back(
        row(line("Saldo eigen woning", amount(f.CALC_AANDEELBELPL), amount(f.CALC_AANDEELPARTNER)), RowStyle::Total));
    split.rows.push_back(row(line(DeductionName, amount(f.CALC_AFTREK_EWSCHULD_BPL),
                                  amount(f.CALC_AFTREK_EWSCHULD_PAR)),
                             RowStyle::Total));
    blocks.push_back(table(std::move(split)));
}

// Lists the inputs for the sold and the new dwelling, then the computed figures. The label for the
// share in the ownership occurs twice, with AANDEEL_EW_OUD in the first group and AANDEEL_EW_NIEUW
// in the second; the group rows tell them apart.
void addBorrowing(const ReportBorrowing& b, std::vector<ReportBlock>& blocks) {
    const calc::BorrowingInputs& in = b.inputs;
    const calc::BorrowingFigures& f = b.figures;
    blocks.push_back(heading("Bijleenregeling"));
    ReportTable t{{{"", 5.2}, {"Bedrag", 1.6, true}}, {}};
    t.rows.push_back(row({"Verkochte woning"}, RowStyle::Group));
    t.rows.push_back(row({"Verkoopprijs", amount(in.OPBRENGST_EW_OUD)}));
    t.rows.push_back(row({"Verkoopkosten", amount(in.VERKOOPKOSTEN_EW_OUD)}));
    t.rows.push_back(row({"Eigenwoningschuld", amount(in.EW_SCHULD_OUD)}));
    t.rows.push_back(row({"Uw aandeel in de eigendom", percent(in.AANDEEL_EW_OUD)}));
    t.rows.push_back(row({"Openstaande eigenwoningreserve(s) uit het verleden", amount(in.EWR_VERLEDEN)}));
    t.rows.push_back(row({"Nieuwe woning"}, RowStyle::Group));
    t.rows.push_back(row({"Aankoopprijs", amount(in.AANKOOPPRIJS_EW_NIEUW)}));
    t.rows.push_back(row({"Aankoopkosten", amount(in.AANKOOPKOSTEN_EW_NIEUW)}));
    t.rows.push_back(row({"Eigenwoningschuld op 31 december", amount(in.EW_SCHULD_NIEUW)}));
    t.rows.push_back(row({"Kosten onderhoud, verbetering en/of afkoop erfpacht", amount(in.KOSTEN_VERB_EW_NIEUW)}));
    t.rows.push_back(
        row({"Schulden voor onderhoud, verbetering en/of afkoop erfpacht", amount(in.SCHULD_VERB_EW_NIEUW)}));
    t.rows.push_back(row({"Aflossing op de eigenwoningschuld in het jaar", amount(in.AFLOS_EW_SCHULD_NIEUW)}));
    t.rows.push_back(row({"Uw aandeel in de eigendom", percent(in.AANDEEL_EW_NIEUW)}));
    t.rows.push_back(row({"Berekening"}, RowStyle::Group));
    t.rows.push_back(row({"Overwaarde verkochte woning, uw deel", amount(f.ownersSurplus)}));
    t.rows.push_back(row({"Verwervingskosten nieuwe woning, uw deel", amount(f.acquisition)}));
    t.rows.push_back(row({"Nieuwe schuld, uw deel", amount(f.newDebt)}));
    t.rows.push_back(row({"Eigenwoningreserve na de aankoop", amount(f.reserve)}));
    t.rows.push_back(row({"Box 1 schuld", amount(f.BOX1_SCHULD)}, RowStyle::Total));
    t.rows.push_back(row({"Box 3 schuld", amount(f.BOX3_SCHULD)}, RowStyle::Total));
    // This row shows the rule's outcome even when another reserve is stored; the paragraph after
    // the table then gives both.
    t.rows.push_back(row({"Eigenwoningreserve op 31 december", amount(f.EW_RESERVE_EINDJAAR)}, RowStyle::Total));
    blocks.push_back(table(std::move(t)));
    // The module keeps a reserve the user typed until an input changes again: what it filed is
    // then not what the rule gives, and the reader must see both.
    if (b.storedReserve != f.EW_RESERVE_EINDJAAR)
        blocks.push_back(paragraph("In de module is als eigenwoningreserve op 31 december " + amount(b.storedReserve) +
                                   " ingevuld; de regel geeft " + amount(f.EW_RESERVE_EINDJAAR) + "."));
}

// What to look at before filing; the figures above are as computed either way.
void addChecks(const ReportData& data, std::vector<ReportBlock>& blocks) {
    blocks.push_back(heading("Controles"));
    const auto findings = filingChecks(data);
    // Says in words that there are no findings, as a bare heading would leave open whether the
    // checks were made.
    if (findings.empty()) blocks.push_back(paragraph("Geen bijzonderheden gevonden."));
    for (const CheckFinding& finding : findings) blocks.push_back(paragraph("\u2022 " + finding.text));
}

}  // namespace

// madeAt comes in as finished text, so nothing here reads the clock and the caller decides how the
// moment is written in the footer.
ReportDocument composeReport(const ReportData& data, const std::string& madeAt) {
    ReportDocument document;
    document.title = "Overzicht eigen woning " + std::to_string(data.fiscalYear);
    addClient(data, document.blocks);
    addDwellings(data, document.blocks);
    addCostLines(data, document.blocks);
    addOverview(data, document.blocks);
    // A client without borrowing data gets no such section at all, not even its heading.
    if (data.borrowing) addBorrowing(*data.borrowing, document.blocks);
    addChecks(data, document.blocks);
    document.footer = "Klant " + std::to_string(data.client.id) + " - " + data.client.name + " - gemaakt op " + madeAt;
    return document;
}

}  // namespace woning::host
