#include "calc/TotalsStatements.h"

namespace woning::calc {

namespace {

constexpr TotalsMapping dwellingMappings[] = {
    {"FORFAIT", "1", "WONINGFF_CAT1"},
    {"FORFAIT", "2", "WONINGFF_CAT2"},
    {"WOZ", "2", "WOZ_CAT2"},
};

// Cost categories: 1 interest on the home debt, 2 ground lease and similar payments, 3 financing
// costs, 4 interest on the residual debt of a former home. The totals field KAPITAALVERZ thus
// receives category 4 interest; it is not the general record's capital-insurance field.
constexpr TotalsMapping costMappings[] = {
    {"SALDO", "CAT = \"1\"", "WONINGSALDO_CAT1"},
    {"SALDO", "CAT = \"2\"", "WONINGSALDO_CAT2"},
    {"KOSTEN", "(CAT = \"1\" OR CAT = \"3\" OR CAT = \"4\")", "WONINGKOSTEN_CAT1"},
    {"KOSTEN", "CAT = \"2\"", "WONINGKOSTEN_CAT2"},
    {"SALDO", "CAT = \"4\"", "WONINGSALDO"},
    {"KOSTEN", "CAT = \"3\"", "KOSTEN"},
    {"KOSTEN", "CAT = \"4\"", "KAPITAALVERZ"},
};

constexpr std::string_view dwellingColumns[] = {"CAT", "FORFAIT", "WOZ"};
constexpr std::string_view costColumns[] = {"CAT", "SALDO", "KOSTEN"};

std::string text(std::initializer_list<std::string_view> parts) {
    std::string line;
    for (std::string_view part : parts) line += part;
    return line;
}

}  // namespace

std::span<const TotalsMapping> totalsMappings(TotalsRun run) {
    if (run == TotalsRun::Dwelling) return dwellingMappings;
    return costMappings;
}

std::string_view totalsTable(TotalsRun run) { return run == TotalsRun::Dwelling ? "Woning" : "Woningaftr"; }

std::span<const std::string_view> summedColumns(TotalsRun run) {
    if (run == TotalsRun::Dwelling) return dwellingColumns;
    return costColumns;
}

// The texts are kept character for character as the module has always sent them, blanks included
// (the trailing blank after "Woning.db", the two blanks before :Temp); the engine translates them.
std::array<std::string, 2> sumStatement(TotalsRun run, const TotalsMapping& mapping) {
    if (run == TotalsRun::Dwelling)
        return {text({"SELECT SUM (", mapping.column, ") AS WAARDE FROM \"Woning.db\" "}),
                text({"WHERE CAT = \"", mapping.selector, "\" AND ID = :IDD"})};
    return {text({"SELECT SUM (", mapping.column, ") AS WAARDE"}),
            text({"FROM \"WoningAftr.db\" WHERE ", mapping.selector, " AND ID = :IDD"})};
}

std::array<std::string, 2> updateStatement(const TotalsMapping& mapping) {
    return {text({"UPDATE \"TOTWONING.DB\" SET ", mapping.totalsField, " =  :Temp"}), "WHERE ID = :IDD"};
}

std::string combinedSums(TotalsRun run) {
    const bool dwelling = run == TotalsRun::Dwelling;
    std::string sums;
    for (const TotalsMapping& mapping : totalsMappings(run)) {
        const std::string filter =
            dwelling ? text({"CAT = \"", mapping.selector, "\""}) : std::string(mapping.selector);
        if (!sums.empty()) sums += ", ";
        sums += text({"SUM (CASE WHEN ", filter, " THEN ", mapping.column, " END)"});
    }
    return sums + (dwelling ? " FROM \"Woning.db\"" : " FROM \"WoningAftr.db\"");
}

std::string combinedUpdateStatement(TotalsRun run) {
    std::string update = "UPDATE \"TOTWONING.DB\" SET ";
    int parameter = 0;
    for (const TotalsMapping& mapping : totalsMappings(run)) {
        if (parameter > 0) update += ", ";
        update += text({mapping.totalsField, " = :T", std::to_string(++parameter)});
    }
    return update + " WHERE ID = :IDD";
}

}  // namespace woning::calc
