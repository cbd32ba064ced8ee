#pragma once

// The floor that `zurv-host recalc` is measured against: a bare set-based pass of the benchmark's
// own SQL that writes the same stored figures as recalc, a handful of statements for the whole
// database in one transaction, with the connection's own settings; on SQLite and on the
// PostgreSQL server alike, one text for both but for the few words their dialects spell
// differently. It forms the figures with SQL's integer arithmetic and SQLite's real or the
// server's numeric arithmetic, which is exact for the benchmark's data (whole euros, whole
// percentages, no borrowing-rule inputs) but not for every input the module accepts (halves of a
// euro, ten-thousandths of a percent); that is why the benchmark compares its stored figures with
// recalc's before either is timed. Also the two physical floors: reading every row of every table
// the pass reads, and rewriting every derived value in place.

#include "engine/Database.h"
#include "engine/Transaction.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace woning::bench {

// The few words the two backends spell differently, written in the bare pass's statements as
// {word}; every other word of a statement is the same on both.
struct DialectWord {
    const char* word;
    const char* sqlite;
    const char* server;
};

inline constexpr DialectWord dialectWords[] = {
    // Not the same value, NULL and NULL the same.
    {"{differs}", " IS NOT ", " IS DISTINCT FROM "},
    // The scalar maximum and minimum of their arguments.
    {"{greatest}", "max", "greatest"},
    {"{least}", "min", "least"},
    // The dwelling's days in 2013, both ends included: SQLite keeps dates as text.
    {"{days}", "CAST(julianday(coalesce(TOT, '2013-12-31')) - julianday(coalesce(VAN, '2013-01-01')) AS INTEGER) + 1",
     "coalesce(TOT, DATE '2013-12-31') - coalesce(VAN, DATE '2013-01-01') + 1"},
};

// The statement in the connection's dialect.
inline std::string spelled(std::string sql, const engine::backend::Dialect& dialect) {
    for (const DialectWord& w : dialectWords)
        for (std::size_t at = sql.find(w.word); at != std::string::npos; at = sql.find(w.word, at))
            sql.replace(at, std::string_view(w.word).size(), dialect.server ? w.server : w.sqlite);
    return sql;
}

// The dwelling's notional rental value in whole euros: the bracket amount of the rounded WOZ
// value, times the days of the period in 2013 and the entitlement, truncated. Every term is a
// 64-bit integer on both backends, so / is integer division (a CAST to bigint is SQLite's
// INTEGER too). Written out over the row's own columns, so that the update is one scan of the
// table rather than a join of the table with itself.
inline std::string bareForfait() {
    const std::string w = "CAST(round(coalesce(WOZ, 0)) AS bigint)";
    const std::string pct = "CAST(round(coalesce(PERC_GERECHT, 0) * 10000) AS bigint)";
    return "(CASE WHEN " + w + " >= 1040001 THEN 6240 + (" + w + " - 1040000) * 155 / 10000 WHEN " + w +
           " >= 75001 THEN " + w + " * 60 / 10000 WHEN " + w + " >= 50001 THEN " + w + " * 45 / 10000 WHEN " + w +
           " >= 25001 THEN " + w + " * 35 / 10000 WHEN " + w + " >= 12501 THEN " + w +
           " * 20 / 10000 ELSE 0 END) * ({days}) * " + pct + " / 365000000";
}

// A condition true for a general record with any input or result of the borrowing rule other
// than 0.
inline std::string borrowingRecordFilled() {
    const char* columns[] = {"OPBRENGST_EW_OUD",       "VERKOOPKOSTEN_EW_OUD",  "EW_SCHULD_OUD",
                             "AANDEEL_EW_OUD",         "EWR_VERLEDEN",          "AANKOOPPRIJS_EW_NIEUW",
                             "AANKOOPKOSTEN_EW_NIEUW", "EW_SCHULD_NIEUW",       "KOSTEN_VERB_EW_NIEUW",
                             "SCHULD_VERB_EW_NIEUW",   "AFLOS_EW_SCHULD_NIEUW", "AANDEEL_EW_NIEUW",
                             "EW_RESERVE_EINDJAAR",    "BOX1_SCHULD",           "BOX3_SCHULD"};
    std::string condition;
    for (const char* column : columns)
        condition += std::string(condition.empty() ? "(" : " OR ") + "coalesce(" + column + ", 0) <> 0";
    return condition + ")";
}

// The pass in the connection's dialect. A share is formed with / 100.0 and cut with trunc or
// ceil, in SQLite's real arithmetic and in the server's numeric; CAST would not do, as the
// server's rounds where SQLite's truncates.
inline std::vector<std::string> bareRecalcStatements(const engine::backend::Dialect& dialect) {
    const std::string statements[] = {
        "INSERT INTO TotWoning (ID) SELECT b.ID FROM Belplichtige b "
        "WHERE NOT EXISTS (SELECT 1 FROM TotWoning t WHERE t.ID = b.ID)",

        "UPDATE Woning SET FORFAIT = " + bareForfait() + " WHERE FORFAIT{differs}" + bareForfait(),

        "UPDATE TotWoning SET WONINGFF_CAT1 = s.ff1, WONINGFF_CAT2 = s.ff2, WOZ_CAT2 = s.woz2 "
        "FROM (SELECT t.ID AS ID, coalesce(sum(CASE WHEN w.CAT = 1 THEN w.FORFAIT END), 0) AS ff1, "
        "coalesce(sum(CASE WHEN w.CAT = 2 THEN w.FORFAIT END), 0) AS ff2, "
        "coalesce(sum(CASE WHEN w.CAT = 2 THEN w.WOZ END), 0) AS woz2 "
        "FROM TotWoning t LEFT JOIN Woning w ON w.ID = t.ID GROUP BY t.ID) s "
        "WHERE TotWoning.ID = s.ID AND (WONINGFF_CAT1{differs}s.ff1 OR WONINGFF_CAT2{differs}s.ff2 "
        "OR WOZ_CAT2{differs}s.woz2)",

        "UPDATE TotWoning SET WONINGSALDO_CAT1 = s.s1, WONINGSALDO_CAT2 = s.s2, WONINGKOSTEN_CAT1 = s.k1, "
        "WONINGKOSTEN_CAT2 = s.k2, WONINGSALDO = s.s4, KOSTEN = s.k3, KAPITAALVERZ = s.k4 "
        "FROM (SELECT t.ID AS ID, coalesce(sum(CASE WHEN a.CAT = 1 THEN a.SALDO END), 0) AS s1, "
        "coalesce(sum(CASE WHEN a.CAT = 2 THEN a.SALDO END), 0) AS s2, "
        "coalesce(sum(CASE WHEN a.CAT IN (1, 3, 4) THEN a.KOSTEN END), 0) AS k1, "
        "coalesce(sum(CASE WHEN a.CAT = 2 THEN a.KOSTEN END), 0) AS k2, "
        "coalesce(sum(CASE WHEN a.CAT = 4 THEN a.SALDO END), 0) AS s4, "
        "coalesce(sum(CASE WHEN a.CAT = 3 THEN a.KOSTEN END), 0) AS k3, "
        "coalesce(sum(CASE WHEN a.CAT = 4 THEN a.KOSTEN END), 0) AS k4 "
        "FROM TotWoning t LEFT JOIN Woningaftr a ON a.ID = t.ID GROUP BY t.ID) s "
        "WHERE TotWoning.ID = s.ID AND (WONINGSALDO_CAT1{differs}s.s1 OR WONINGSALDO_CAT2{differs}s.s2 "
        "OR WONINGKOSTEN_CAT1{differs}s.k1 OR WONINGKOSTEN_CAT2{differs}s.k2 OR WONINGSALDO{differs}s.s4 "
        "OR KOSTEN{differs}s.k3 OR KAPITAALVERZ{differs}s.k4)",

        // The borrowing rule, stage by stage; a record whose results already hold is not written,
        // so a page never filled stays empty. A record without any input or result is left out
        // before the stages: every figure of the rule is 0 for it, which its empty results already
        // hold, and working the stages out for every such record was a fifth of the whole pass.
        "UPDATE Woningalg SET EW_RESERVE_EINDJAAR = b.reserveEnd, BOX1_SCHULD = b.box1, BOX3_SCHULD = b.box3 "
        "FROM (SELECT r, CASE WHEN reserve - aflos < 0 AND surplus > 0 THEN 0 ELSE reserve - aflos END AS reserveEnd, "
        "box1, {greatest}(newDebt - box1, 0) AS box3 FROM ("
        " SELECT r, surplus, aflos, reserve, newDebt,"
        "  {least}(financed, {greatest}(financed - reserve, 0), acquisition) AS box1 FROM ("
        "  SELECT r, surplus, aflos, newDebt, acquisition, financed,"
        "   ewr + ownersSurplus - {greatest}(acquisition - financed, 0) AS reserve FROM ("
        "   SELECT r, surplus, aflos, ewr, ownersSurplus, acquisition, newDebt,"
        "    {least}(newDebt, acquisition) AS financed FROM ("
        "    SELECT rowid AS r, surplus, aflos, ewr, trunc(surplus * ao / 100.0) AS ownersSurplus,"
        "     ceil(costs * an / 100.0) AS acquisition, ceil(debts * an / 100.0) AS newDebt FROM ("
        "     SELECT rowid,"
        "      coalesce(OPBRENGST_EW_OUD, 0) - coalesce(VERKOOPKOSTEN_EW_OUD, 0) - coalesce(EW_SCHULD_OUD, 0)"
        "      AS surplus, coalesce(AANDEEL_EW_OUD, 0) AS ao, coalesce(EWR_VERLEDEN, 0) AS ewr,"
        "      coalesce(AANKOOPPRIJS_EW_NIEUW, 0) + coalesce(AANKOOPKOSTEN_EW_NIEUW, 0)"
        "      + coalesce(KOSTEN_VERB_EW_NIEUW, 0)"
        "      AS costs, coalesce(EW_SCHULD_NIEUW, 0) + coalesce(SCHULD_VERB_EW_NIEUW, 0) AS debts,"
        "      coalesce(AANDEEL_EW_NIEUW, 0) AS an, coalesce(AFLOS_EW_SCHULD_NIEUW, 0) AS aflos FROM Woningalg"
        "      WHERE " +
            borrowingRecordFilled() +
            "     ) inputs) shares) financing) reserves) results) b "
            "WHERE Woningalg.rowid = b.r AND (coalesce(EW_RESERVE_EINDJAAR, 0) <> b.reserveEnd "
            "OR coalesce(BOX1_SCHULD, 0) <> b.box1 OR coalesce(BOX3_SCHULD, 0) <> b.box3)",

        // The overview and the split, kept for the two host-totals statements that follow.
        "CREATE TEMP TABLE bare_split AS SELECT ID, sb,"
        " CASE WHEN abs(sb + sp) > abs(eind) THEN eind - sb ELSE sp END AS sp,"
        " CASE WHEN pb * base >= 0 THEN trunc(pb * base / 100.0) ELSE 0 END AS db,"
        " CASE WHEN pp * base >= 0 THEN trunc(pp * base / 100.0) ELSE 0 END AS dp FROM ("
        " SELECT ID, eind, base, pb, pp,"
        "  CASE WHEN pb * eind >= 0 THEN trunc(pb * eind / 100.0) ELSE -ceil(-(pb * eind) / 100.0) END AS sb,"
        "  CASE WHEN pp * eind >= 0 THEN trunc(pp * eind / 100.0) ELSE -ceil(-(pp * eind) / 100.0) END AS sp FROM ("
        "  SELECT t.ID AS ID, coalesce(t.WONINGFF_CAT1, 0) + coalesce(t.WONINGFF_CAT2, 0) + coalesce(g.KAPITAALVERZ, 0)"
        "   + coalesce(g.VERHUUR, 0) - coalesce(t.WONINGKOSTEN_CAT1, 0) - coalesce(t.WONINGKOSTEN_CAT2, 0) AS eind,"
        "   coalesce(t.WONINGFF_CAT1, 0) + coalesce(t.WONINGFF_CAT2, 0) - coalesce(t.WONINGKOSTEN_CAT1, 0)"
        "   - coalesce(t.WONINGKOSTEN_CAT2, 0) AS base,"
        "   coalesce(g.AANDEELBELPL, 0) AS pb, coalesce(g.AANDEELPARTNER, 0) AS pp"
        "  FROM TotWoning t LEFT JOIN Woningalg g ON g.ID = t.ID) overview) shares",

        "UPDATE B_Totalen SET WONING = s.sb, Aftrek_EWschuld = s.db FROM bare_split s "
        "WHERE B_Totalen.ID = s.ID AND (WONING{differs}s.sb OR Aftrek_EWschuld{differs}s.db)",
        "INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) SELECT ID, sb, db FROM bare_split s "
        "WHERE NOT EXISTS (SELECT 1 FROM B_Totalen b WHERE b.ID = s.ID)",
        "UPDATE P_Totalen SET WONING = s.sp, Aftrek_EWschuld = s.dp FROM bare_split s "
        "WHERE P_Totalen.ID = s.ID AND (WONING{differs}s.sp OR Aftrek_EWschuld{differs}s.dp)",
        "INSERT INTO P_Totalen (ID, WONING, Aftrek_EWschuld) SELECT ID, sp, dp FROM bare_split s "
        "WHERE NOT EXISTS (SELECT 1 FROM P_Totalen p WHERE p.ID = s.ID)",
        "DROP TABLE bare_split",
    };
    std::vector<std::string> out;
    for (const std::string& statement : statements) out.push_back(spelled(statement, dialect));
    return out;
}

inline void bareRecalc(engine::Database& db) {
    engine::Transaction transaction(db);
    for (const std::string& statement : bareRecalcStatements(db.dialect())) db.exec(statement);
    transaction.commit();
}

// The stored figures recalc forms, per table: what the two passes must agree on. A row is
// matched by its client where a client has one, so a row either pass created pairs up too.
struct DerivedColumns {
    const char* table;
    const char* key;
    std::vector<const char*> columns;
};

inline const std::vector<DerivedColumns>& derivedColumns() {
    static const std::vector<DerivedColumns> all{
        {"Woning", "rowid", {"FORFAIT"}},
        {"TotWoning",
         "ID",
         {"WONINGFF_CAT1", "WONINGFF_CAT2", "WOZ_CAT2", "WONINGSALDO_CAT1", "WONINGSALDO_CAT2", "WONINGKOSTEN_CAT1",
          "WONINGKOSTEN_CAT2", "WONINGSALDO", "KOSTEN", "KAPITAALVERZ"}},
        {"Woningalg", "ID", {"EW_RESERVE_EINDJAAR", "BOX1_SCHULD", "BOX3_SCHULD"}},
        {"B_Totalen", "ID", {"WONING", "Aftrek_EWschuld"}},
        {"P_Totalen", "ID", {"WONING", "Aftrek_EWschuld"}},
    };
    return all;
}

// The rows whose derived figures differ between the tables of `ours` and of `bare`, per table:
// two databases of one SQLite connection (main and an attached one) or two schemas of one server
// database. Empty when both hold the same figures.
inline std::string differingFigures(engine::Database& db, const std::string& ours, const std::string& bare) {
    std::string differences;
    for (const DerivedColumns& d : derivedColumns()) {
        const std::string a = "a." + std::string(d.key);
        const std::string b = "b." + std::string(d.key);
        std::string condition = a + " IS NULL OR " + b + " IS NULL";
        for (const char* column : d.columns) condition += std::string(" OR a.") + column + "{differs}b." + column;
        const std::string sql = "SELECT count(*) FROM " + ours + "." + d.table + " a FULL JOIN " + bare + "." +
                                d.table + " b ON " + a + " = " + b + " WHERE " + condition;
        auto st = db.prepare(spelled(sql, db.dialect()));
        st.step();
        const auto count = std::get<std::int64_t>(st.column(0));
        if (count != 0) differences += std::string(d.table) + ": " + std::to_string(count) + " rows differ; ";
    }
    return differences;
}

// The tables a recalc reads or writes.
inline constexpr const char* recalcTables[] = {"Belplichtige", "Woning",    "Woningaftr", "Woningalg",
                                               "TotWoning",    "B_Totalen", "P_Totalen"};

// Reads every column of every row of the tables a recalc reads or writes.
inline std::int64_t readEveryRow(engine::Database& db) {
    std::int64_t values = 0;
    for (const char* table : recalcTables) {
        auto st = db.prepare(std::string("SELECT * FROM ") + table);
        while (st.step()) values += st.columnCount();
    }
    return values;
}

// Writes every derived value back unchanged, in one transaction: the pages a recalc that changes
// every figure must write at least.
inline void rewriteEveryDerivedRow(engine::Database& db) {
    engine::Transaction transaction(db);
    for (const DerivedColumns& d : derivedColumns()) {
        std::string set;
        for (const char* column : d.columns) set += std::string(set.empty() ? "" : ", ") + column + " = " + column;
        db.exec(std::string("UPDATE ") + d.table + " SET " + set);
    }
    transaction.commit();
}

}  // namespace woning::bench
