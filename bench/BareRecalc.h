#pragma once

// The floor that `zurv-host recalc` is measured against: a bare set-based pass of the benchmark's
// own SQL that writes the same stored figures as recalc, a handful of statements for the whole
// database in one transaction, with the connection's own pragmas. It forms the figures with SQL's
// integer and real arithmetic, which is exact for the benchmark's data (whole euros, whole
// percentages, no borrowing-rule inputs) but not for every input the module accepts; that is why
// the benchmark compares its stored figures with recalc's before either is timed. Also the two
// physical floors: reading every row of every table the pass reads, and rewriting every derived
// value in place.

#include "engine/Database.h"
#include "engine/Transaction.h"

#include <cstdint>
#include <string>
#include <vector>

namespace woning::bench {

// The dwelling's notional rental value in whole euros: the bracket amount of the rounded WOZ
// value, times the days of the period in 2013 and the entitlement, truncated.
inline const char* bareForfait() {
    return "(CASE WHEN w >= 1040001 THEN 6240 + (w - 1040000) * 155 / 10000 "
           "WHEN w >= 75001 THEN w * 60 / 10000 WHEN w >= 50001 THEN w * 45 / 10000 "
           "WHEN w >= 25001 THEN w * 35 / 10000 WHEN w >= 12501 THEN w * 20 / 10000 ELSE 0 END) "
           "* days * pct / 365000000";
}

inline std::vector<std::string> bareRecalcStatements() {
    return {
        "INSERT INTO TotWoning (ID) SELECT b.ID FROM Belplichtige b "
        "WHERE NOT EXISTS (SELECT 1 FROM TotWoning t WHERE t.ID = b.ID)",

        std::string("UPDATE Woning SET FORFAIT = f.v FROM (SELECT r, ") + bareForfait() +
            " AS v FROM (SELECT rowid AS r, CAST(round(coalesce(WOZ, 0)) AS INTEGER) AS w, "
            "CAST(julianday(coalesce(TOT, '2013-12-31')) - julianday(coalesce(VAN, '2013-01-01')) AS INTEGER) + 1 "
            "AS days, CAST(round(coalesce(PERC_GERECHT, 0) * 10000) AS INTEGER) AS pct FROM Woning)) f "
            "WHERE Woning.rowid = f.r AND Woning.FORFAIT IS NOT f.v",

        "UPDATE TotWoning SET WONINGFF_CAT1 = s.ff1, WONINGFF_CAT2 = s.ff2, WOZ_CAT2 = s.woz2 "
        "FROM (SELECT t.ID AS ID, coalesce(sum(CASE WHEN w.CAT = 1 THEN w.FORFAIT END), 0) AS ff1, "
        "coalesce(sum(CASE WHEN w.CAT = 2 THEN w.FORFAIT END), 0) AS ff2, "
        "coalesce(sum(CASE WHEN w.CAT = 2 THEN w.WOZ END), 0) AS woz2 "
        "FROM TotWoning t LEFT JOIN Woning w ON w.ID = t.ID GROUP BY t.ID) s "
        "WHERE TotWoning.ID = s.ID AND (WONINGFF_CAT1 IS NOT s.ff1 OR WONINGFF_CAT2 IS NOT s.ff2 "
        "OR WOZ_CAT2 IS NOT s.woz2)",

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
        "WHERE TotWoning.ID = s.ID AND (WONINGSALDO_CAT1 IS NOT s.s1 OR WONINGSALDO_CAT2 IS NOT s.s2 "
        "OR WONINGKOSTEN_CAT1 IS NOT s.k1 OR WONINGKOSTEN_CAT2 IS NOT s.k2 OR WONINGSALDO IS NOT s.s4 "
        "OR KOSTEN IS NOT s.k3 OR KAPITAALVERZ IS NOT s.k4)",

        // The borrowing rule, stage by stage; a record whose results already hold is not written,
        // so a page never filled stays empty.
        "UPDATE Woningalg SET EW_RESERVE_EINDJAAR = b.reserveEnd, BOX1_SCHULD = b.box1, BOX3_SCHULD = b.box3 "
        "FROM (SELECT r, CASE WHEN reserve - aflos < 0 AND surplus > 0 THEN 0 ELSE reserve - aflos END AS reserveEnd, "
        "box1, max(newDebt - box1, 0) AS box3 FROM ("
        " SELECT r, surplus, aflos, reserve, newDebt, min(financed, max(financed - reserve, 0), acquisition) AS box1 FROM ("
        "  SELECT r, surplus, aflos, newDebt, acquisition, financed,"
        "   ewr + ownersSurplus - max(acquisition - financed, 0) AS reserve FROM ("
        "   SELECT r, surplus, aflos, ewr, ownersSurplus, acquisition, newDebt, min(newDebt, acquisition) AS financed FROM ("
        "    SELECT rowid AS r, surplus, aflos, ewr, CAST(surplus * ao / 100.0 AS INTEGER) AS ownersSurplus,"
        "     ceil(costs * an / 100.0) AS acquisition, ceil(debts * an / 100.0) AS newDebt FROM ("
        "     SELECT rowid, coalesce(OPBRENGST_EW_OUD, 0) - coalesce(VERKOOPKOSTEN_EW_OUD, 0) - coalesce(EW_SCHULD_OUD, 0)"
        "      AS surplus, coalesce(AANDEEL_EW_OUD, 0) AS ao, coalesce(EWR_VERLEDEN, 0) AS ewr,"
        "      coalesce(AANKOOPPRIJS_EW_NIEUW, 0) + coalesce(AANKOOPKOSTEN_EW_NIEUW, 0) + coalesce(KOSTEN_VERB_EW_NIEUW, 0)"
        "      AS costs, coalesce(EW_SCHULD_NIEUW, 0) + coalesce(SCHULD_VERB_EW_NIEUW, 0) AS debts,"
        "      coalesce(AANDEEL_EW_NIEUW, 0) AS an, coalesce(AFLOS_EW_SCHULD_NIEUW, 0) AS aflos FROM Woningalg)))))) b "
        "WHERE Woningalg.rowid = b.r AND (coalesce(EW_RESERVE_EINDJAAR, 0) <> b.reserveEnd "
        "OR coalesce(BOX1_SCHULD, 0) <> b.box1 OR coalesce(BOX3_SCHULD, 0) <> b.box3)",

        // The overview and the split, kept for the two host-totals statements that follow.
        "CREATE TEMP TABLE bare_split AS SELECT ID, sb, CASE WHEN abs(sb + sp) > abs(eind) THEN eind - sb ELSE sp END AS sp,"
        " CASE WHEN pb * base >= 0 THEN CAST(pb * base / 100.0 AS INTEGER) ELSE 0 END AS db,"
        " CASE WHEN pp * base >= 0 THEN CAST(pp * base / 100.0 AS INTEGER) ELSE 0 END AS dp FROM ("
        " SELECT ID, eind, base, pb, pp,"
        "  CASE WHEN pb * eind >= 0 THEN CAST(pb * eind / 100.0 AS INTEGER) ELSE -ceil(-(pb * eind) / 100.0) END AS sb,"
        "  CASE WHEN pp * eind >= 0 THEN CAST(pp * eind / 100.0 AS INTEGER) ELSE -ceil(-(pp * eind) / 100.0) END AS sp FROM ("
        "  SELECT t.ID AS ID, coalesce(t.WONINGFF_CAT1, 0) + coalesce(t.WONINGFF_CAT2, 0) + coalesce(g.KAPITAALVERZ, 0)"
        "   + coalesce(g.VERHUUR, 0) - coalesce(t.WONINGKOSTEN_CAT1, 0) - coalesce(t.WONINGKOSTEN_CAT2, 0) AS eind,"
        "   coalesce(t.WONINGFF_CAT1, 0) + coalesce(t.WONINGFF_CAT2, 0) - coalesce(t.WONINGKOSTEN_CAT1, 0)"
        "   - coalesce(t.WONINGKOSTEN_CAT2, 0) AS base,"
        "   coalesce(g.AANDEELBELPL, 0) AS pb, coalesce(g.AANDEELPARTNER, 0) AS pp"
        "  FROM TotWoning t LEFT JOIN Woningalg g ON g.ID = t.ID))",

        "UPDATE B_Totalen SET WONING = s.sb, Aftrek_EWschuld = s.db FROM bare_split s "
        "WHERE B_Totalen.ID = s.ID AND (WONING IS NOT s.sb OR Aftrek_EWschuld IS NOT s.db)",
        "INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) SELECT ID, sb, db FROM bare_split s "
        "WHERE NOT EXISTS (SELECT 1 FROM B_Totalen b WHERE b.ID = s.ID)",
        "UPDATE P_Totalen SET WONING = s.sp, Aftrek_EWschuld = s.dp FROM bare_split s "
        "WHERE P_Totalen.ID = s.ID AND (WONING IS NOT s.sp OR Aftrek_EWschuld IS NOT s.dp)",
        "INSERT INTO P_Totalen (ID, WONING, Aftrek_EWschuld) SELECT ID, sp, dp FROM bare_split s "
        "WHERE NOT EXISTS (SELECT 1 FROM P_Totalen p WHERE p.ID = s.ID)",
        "DROP TABLE bare_split",
    };
}

inline void bareRecalc(engine::Database& db) {
    engine::Transaction transaction(db);
    for (const std::string& statement : bareRecalcStatements()) db.exec(statement);
    transaction.commit();
}

// The stored figures recalc forms, per table: what the two passes must agree on.
struct DerivedColumns {
    const char* table;
    std::vector<const char*> columns;
};

inline const std::vector<DerivedColumns>& derivedColumns() {
    static const std::vector<DerivedColumns> all{
        {"Woning", {"FORFAIT"}},
        {"TotWoning",
         {"WONINGFF_CAT1", "WONINGFF_CAT2", "WOZ_CAT2", "WONINGSALDO_CAT1", "WONINGSALDO_CAT2", "WONINGKOSTEN_CAT1",
          "WONINGKOSTEN_CAT2", "WONINGSALDO", "KOSTEN", "KAPITAALVERZ"}},
        {"Woningalg", {"EW_RESERVE_EINDJAAR", "BOX1_SCHULD", "BOX3_SCHULD"}},
        {"B_Totalen", {"WONING", "Aftrek_EWschuld"}},
        {"P_Totalen", {"WONING", "Aftrek_EWschuld"}},
    };
    return all;
}

// The rows of `other` (attached as "other") whose derived figures differ from db's, per table;
// empty when the two databases hold the same figures.
inline std::string differingFigures(engine::Database& db) {
    std::string differences;
    for (const DerivedColumns& d : derivedColumns()) {
        std::string condition;
        for (const char* column : d.columns)
            condition += std::string(condition.empty() ? "" : " OR ") + "a." + column + " IS NOT b." + column;
        const std::string sql = std::string("SELECT count(*) FROM main.") + d.table + " a FULL JOIN other." + d.table +
                                " b ON a.rowid = b.rowid WHERE a.rowid IS NULL OR b.rowid IS NULL OR " + condition;
        auto st = db.prepare(sql);
        st.step();
        const auto count = std::get<std::int64_t>(st.column(0));
        if (count != 0) differences += std::string(d.table) + ": " + std::to_string(count) + " rows differ; ";
    }
    return differences;
}

// Reads every column of every row of the tables a recalc reads or writes.
inline std::int64_t readEveryRow(engine::Database& db) {
    std::int64_t values = 0;
    for (const char* table : {"Belplichtige", "Woning", "Woningaftr", "Woningalg", "TotWoning", "B_Totalen", "P_Totalen"}) {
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
