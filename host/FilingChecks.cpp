/*
 * Looks through a client's report data for figures that contradict each other or are missing, and
 * words each finding in Dutch for the preparer. filingChecks runs the checks one after another;
 * each reads the same ReportData without changing it and appends to one shared list, so no check
 * depends on another's result. A check whose data is absent adds nothing. The amounts come ready
 * from the report data; apart from sums and differences of them, nothing is calculated here.
 */
#include "host/FilingChecks.h"

#include "engine/Formats.h"
#include "host/HostTotals.h"
#include "host/recalc/StoredStanding.h"

#include <algorithm>

namespace woning::host {

namespace {

using engine::Currency;
using engine::Date;

// Quotes the description for use in a sentence; a dwelling without one still gets a readable
// placeholder.
std::string named(const std::string& description) {
    return description.empty() ? "(zonder omschrijving)" : "'" + description + "'";
}

std::string percent(Currency value) { return engine::formatNumber("", value) + " %"; }

// Both days belong to the period.
struct Period {
    Date first;
    Date last;
};

// A missing start counts as 1 January of the fiscal year and a missing end as 31 December. This
// can turn a period around: for 2024, a dwelling with only an end of 30 June 2023 runs from 1
// January 2024 to 30 June 2023. Callers must therefore test first <= last before using it.
Period periodOf(const ReportDwelling& dwelling, int fiscalYear) {
    return {dwelling.van.value_or(Date::fromYmd(fiscalYear, 1, 1)),
            dwelling.tot.value_or(Date::fromYmd(fiscalYear, 12, 31))};
}

// In order of start, each dwelling against the one of those before it that reaches furthest: every
// overlap shows at least once, and n dwellings give at most n - 1 findings, not one per pair.
void overlappingMainHomes(const ReportData& data, std::vector<CheckFinding>& findings) {
    struct Home {
        const ReportDwelling* dwelling;
        Period period;
    };
    // Holds pointers into data.dwellings, which stays unchanged during the check, so sorting moves
    // no dwelling data.
    std::vector<Home> homes;
    for (const ReportDwelling& dwelling : data.dwellings) {
        const Period period = periodOf(dwelling, data.fiscalYear);
        // Only category 1 counts as main home here, and a period that ends before it starts is
        // left out.
        if (dwelling.category == 1 && period.first <= period.last) homes.push_back({&dwelling, period});
    }
    // Stable, so homes that start on the same day keep the report's order and the findings come
    // out the same each time.
    std::stable_sort(homes.begin(), homes.end(),
                     [](const Home& a, const Home& b) { return a.period.first < b.period.first; });
    // reach is the index of the home before i that ends last. With A from January to December, B
    // in March and C in May, both B and C are held against A; comparing neighbours alone would
    // miss C, as B has ended by then.
    for (std::size_t i = 1, reach = 0; i < homes.size(); ++i) {
        const Home& earlier = homes[reach];
        const Home& home = homes[i];
        // The last day is inclusive, so a home that starts on the day the earlier one ends
        // overlaps it by that one day.
        if (home.period.first <= earlier.period.last) {
            // The start order makes the later home's first day the overlap's start; it ends with
            // whichever home ends first.
            const Date to = std::min(earlier.period.last, home.period.last);
            findings.push_back({CheckKind::OverlappingMainHomes,
                                "Woningen " + named(earlier.dwelling->description) + " en " +
                                    named(home.dwelling->description) + " (categorie 1) overlappen van " +
                                    home.period.first.toLongText() + " tot en met " + to.toLongText() +
                                    ": beide tellen dan als eigen woning. Dat klopt alleen voor een woning die te "
                                    "koop staat of nog gebouwd wordt (verhuisregeling); kijk de perioden na."});
        }
        // Moved only after the comparison, so that a home is not held against itself. On an equal
        // end the earlier home stays.
        if (home.period.last > earlier.period.last) reach = i;
    }
}

void costsWithoutMainHome(const ReportData& data, std::vector<CheckFinding>& findings) {
    Currency costs;
    for (const ReportCostLine& line : data.costLines)
        if (line.category == 1) costs += line.kosten;
    // Without an amount in category 1 there is nothing that needs a home.
    if (costs == Currency()) return;
    const Period year{Date::fromYmd(data.fiscalYear, 1, 1), Date::fromYmd(data.fiscalYear, 12, 31)};
    for (const ReportDwelling& dwelling : data.dwellings) {
        const Period p = periodOf(dwelling, data.fiscalYear);
        // One main home that touches the year by a single day is enough: for 2024, a period that
        // ends on 1 January 2024 still counts.
        if (dwelling.category == 1 && p.first <= p.last && p.first <= year.last && p.last >= year.first) return;
    }
    findings.push_back({CheckKind::CostsWithoutMainHome,
                        "Er is " + formatTotal(costs) +
                            " rente of kosten in categorie 1, maar geen woning van categorie 1 valt in " +
                            std::to_string(data.fiscalYear) +
                            ": voeg de woning toe of kijk na of de posten bij een andere categorie horen."});
}

// Looks at dwellings of every category and gives one finding for each without a value.
void dwellingsWithoutWoz(const ReportData& data, std::vector<CheckFinding>& findings) {
    for (const ReportDwelling& dwelling : data.dwellings)
        if (dwelling.woz == Currency())
            findings.push_back({CheckKind::DwellingWithoutWoz,
                                "Woning " + named(dwelling.description) +
                                    " heeft geen WOZ-waarde: het eigenwoningforfait is dan 0. Vul de WOZ-waarde "
                                    "van de beschikking in."});
}

void sharesNotWhole(const ReportData& data, std::vector<CheckFinding>& findings) {
    // The shares matter only with a fiscal partner and with at least one dwelling or cost line to
    // divide.
    if (!data.client.fiscalPartner || (data.dwellings.empty() && data.costLines.empty())) return;
    const Currency declarant = data.overviewInputs.AANDEELBELPL;
    const Currency partner = data.overviewInputs.AANDEELPARTNER;
    const Currency sum = declarant + partner;
    // Compared exactly, without a margin: 50 and 49.5 give 99.5 and a finding. A sum above 100 is
    // reported too.
    if (sum == Currency::fromWhole(100)) return;
    findings.push_back({CheckKind::SharesNotWhole, "Met een fiscaal partner zijn de aandelen samen " + percent(sum) +
                                                       " (belastingplichtige " + percent(declarant) + ", partner " +
                                                       percent(partner) +
                                                       ") en niet 100 %: een deel van het saldo komt bij niemand."});
}

// The box 1 debt is about the loans that run at the end of the year. The sold home's loan is paid
// off at the sale, so a category 1 line that holds exactly its debt does not count; the finding
// says which figure to change.
void debtBeyondBoxOne(const ReportData& data, std::vector<CheckFinding>& findings) {
    // Without borrowing figures, or without a part of the debt in box 3, there is no limit to hold
    // the cost lines against.
    if (!data.borrowing) return;
    const calc::BorrowingFigures& figures = data.borrowing->figures;
    if (figures.BOX3_SCHULD <= Currency()) return;
    const Currency soldLoan = data.borrowing->inputs.EW_SCHULD_OUD;
    Currency debt;
    bool soldLoanLeftOut = false;
    for (const ReportCostLine& line : data.costLines) {
        if (line.category != 1) continue;
        // Leaves out one line at most. If two category 1 lines both hold 150,000 and the sold loan
        // was 150,000, the second still counts, as it may be a loan of its own. A sold loan of
        // zero matches nothing, so lines without debt do not use up the exception.
        if (!soldLoanLeftOut && soldLoan > Currency() && line.saldo == soldLoan) {
            soldLoanLeftOut = true;
            continue;
        }
        debt += line.saldo;
    }
    // A debt equal to the box 1 figure is in order. With 200,000 in box 1 and lines of 230,000
    // together, the finding asks to bring category 1 back to 200,000 and to move 30,000 to box 3.
    if (debt <= figures.BOX1_SCHULD) return;
    findings.push_back(
        {CheckKind::DebtBeyondBoxOne,
         "Volgens de bijleenregeling hoort " + formatTotal(figures.BOX3_SCHULD) + " van de nieuwe schuld in box 3 (box 1 schuld " +
             formatTotal(figures.BOX1_SCHULD) + "), maar de posten van categorie 1 die aan het eind van het jaar lopen " +
             "hebben samen " + formatTotal(debt) + " eigenwoningschuld" +
             (soldLoanLeftOut ? " (de lening van de verkochte woning, " + formatTotal(soldLoan) + ", niet meegeteld)"
                              : std::string()) +
             ": breng de schuld van categorie 1 terug tot " + formatTotal(figures.BOX1_SCHULD) + " en zet de " +
             formatTotal(debt - figures.BOX1_SCHULD) + " daarboven bij de box 3 schulden."});
}

void reserveNotTheRules(const ReportData& data, std::vector<CheckFinding>& findings) {
    // The presence of typedReserve is what raises the finding; the two amounts are not compared
    // here. Without borrowing figures the rule's amount shows as zero.
    if (!data.typedReserve) return;
    const Currency rule = data.borrowing ? data.borrowing->figures.EW_RESERVE_EINDJAAR : Currency();
    findings.push_back({CheckKind::ReserveNotTheRules,
                        "De eigenwoningreserve op 31 december is " + formatTotal(*data.typedReserve) +
                            ", volgens de bijleenregeling " + formatTotal(rule) +
                            ": herberekenen laat het ingevulde bedrag staan; kijk na of het klopt."});
}

// Named as a preparer knows the figures; the report lists each stored value with its rule's.
void storedFiguresStale(const ReportData& data, std::vector<CheckFinding>& findings) {
    // All stale kinds go into a single finding, joined as a Dutch list: two as "a en b", three as
    // "a, b en c".
    if (data.staleKinds.empty()) return;
    std::string kinds;
    for (std::size_t i = 0; i < data.staleKinds.size(); ++i)
        kinds += std::string(i == 0 ? "" : i + 1 == data.staleKinds.size() ? " en " : ", ") +
                 staleKindText(data.staleKinds[i]);
    findings.push_back({CheckKind::StoredFiguresStale, "Opgeslagen cijfers " + std::string(OutOfDateText) +
                                                           " de klant: " + kinds +
                                                           " kloppen niet met de ingevulde gegevens."});
}

}  // namespace

// The order of the calls is the order of the findings in the result; an empty result means that no
// check had anything to report.
std::vector<CheckFinding> filingChecks(const ReportData& data) {
    std::vector<CheckFinding> findings;
    overlappingMainHomes(data, findings);
    costsWithoutMainHome(data, findings);
    dwellingsWithoutWoz(data, findings);
    sharesNotWhole(data, findings);
    debtBeyondBoxOne(data, findings);
    reserveNotTheRules(data, findings);
    storedFiguresStale(data, findings);
    return findings;
}

}  // namespace woning::host
