/*
 * Holds the whole table layout as one SQL script and runs it in a single transaction. Belplichtige
 * numbers the clients, and the other tables, except Landcodes, carry that number in ID. Woning and
 * Woningaftr have plain indexes because a client may have many rows there, while the one-row
 * tables have unique ones. Index names start with the table's name since SQLite keeps them in one
 * namespace per database, and Index_Totalen occurs for three tables.
 */
#include "host/schema/Schema.h"

#include "data/engine/Database.h"

namespace woning::host {

namespace {

// Column names are the suite's own, in upper case except where the host's tables have always
// spelled them otherwise (Aftrek_EWschuld). Every per-client table keeps its ID NOT NULL: a row
// without a client would be invisible to every linked dataset and never cleaned up.
constexpr const char* SchemaSql = R"sql(
CREATE TABLE Belplichtige (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CORRESP_NAAM TEXT,
    P_NAAM TEXT,
    FISCAAL_PARTNER TEXT,
    BSN TEXT,
    GEBOORTEDATUM TEXT,
    P_BSN TEXT,
    P_GEBOORTEDATUM TEXT,
    ADRES TEXT,
    POSTCODE TEXT,
    WOONPLAATS TEXT
);

CREATE TABLE Woning (
    ID INTEGER NOT NULL,
    CAT REAL,
    WONING INTEGER,
    OMSCHRIJVING TEXT,
    WOZ REAL,
    PERC_GERECHT REAL,
    VAN TEXT,
    TOT TEXT,
    FORFAIT REAL
);
CREATE INDEX Woning__Index_Woning ON Woning (ID, CAT, VAN);

CREATE TABLE Woningaftr (
    ID INTEGER NOT NULL,
    CAT REAL,
    OMSCHRIJVING TEXT,
    SALDO REAL,
    KOSTEN REAL
);
CREATE INDEX Woningaftr__Index_Woningaftr ON Woningaftr (ID, CAT);

CREATE TABLE Woningalg (
    ID INTEGER NOT NULL,
    AANGEVER TEXT,
    KAPITAALVOORDEEL TEXT,
    KAPITAALVERZ REAL,
    VRIJST_EW_KAPVERZ REAL,
    VERHUUR REAL,
    AANDEELPARTNER REAL,
    AANDEELBELPL REAL,
    GEBR_VRIJ_KAPVERZ REAL,
    LANDCODE TEXT,
    EW_RESERVE_EINDJAAR REAL,
    OPBRENGST_EW_OUD REAL,
    VERKOOPKOSTEN_EW_OUD REAL,
    EW_SCHULD_OUD REAL,
    AANDEEL_EW_OUD REAL,
    EWR_VERLEDEN REAL,
    AANKOOPPRIJS_EW_NIEUW REAL,
    AANKOOPKOSTEN_EW_NIEUW REAL,
    EW_SCHULD_NIEUW REAL,
    KOSTEN_VERB_EW_NIEUW REAL,
    SCHULD_VERB_EW_NIEUW REAL,
    AFLOS_EW_SCHULD_NIEUW REAL,
    AANDEEL_EW_NIEUW REAL,
    BOX1_SCHULD REAL,
    BOX3_SCHULD REAL
);
CREATE UNIQUE INDEX Woningalg__Index_Woningalg ON Woningalg (ID);

CREATE TABLE TotWoning (
    ID INTEGER NOT NULL,
    WONINGKOSTEN_CAT1 REAL,
    WONINGKOSTEN_CAT2 REAL,
    KOSTEN REAL,
    WONINGFF_CAT1 REAL,
    WONINGFF_CAT2 REAL,
    WONINGFF REAL,
    KAPITAALVERZ REAL,
    VERHUUR REAL,
    ERFPACHT REAL,
    AANGEVER TEXT,
    WOZ_CAT2 REAL,
    WONINGSALDO_CAT1 REAL,
    WONINGSALDO_CAT2 REAL,
    WONINGSALDO REAL
);
CREATE UNIQUE INDEX TotWoning__Index_Totalen ON TotWoning (ID);

CREATE TABLE B_Totalen (
    ID INTEGER NOT NULL,
    WONING REAL,
    Aftrek_EWschuld REAL,
    LOON REAL,
    PENSIOEN REAL,
    RENTE_BOX3 REAL,
    GIFTEN REAL
);
CREATE UNIQUE INDEX B_Totalen__Index_Totalen ON B_Totalen (ID);

CREATE TABLE P_Totalen (
    ID INTEGER NOT NULL,
    WONING REAL,
    Aftrek_EWschuld REAL,
    LOON REAL,
    PENSIOEN REAL,
    RENTE_BOX3 REAL,
    GIFTEN REAL
);
CREATE UNIQUE INDEX P_Totalen__Index_Totalen ON P_Totalen (ID);

CREATE TABLE Landcodes (
    LANDCODE TEXT NOT NULL,
    OMSCHRIJVING TEXT
);
CREATE UNIQUE INDEX Landcodes__Index_Code ON Landcodes (LANDCODE);
)sql";

}  // namespace

// The script has no IF NOT EXISTS, so a second run stops at its first statement. It declares no
// foreign keys either: deleting a client leaves its rows in the other tables, and whoever deletes
// must remove those too. AUTOINCREMENT keeps SQLite from giving a deleted client's number to a new
// one, which would otherwise inherit such rows.
void createSuiteSchema(engine::Database& db) {
    engine::Transaction transaction(db);
    // One call runs the complete script, so a new table or index needs only its statement in
    // SchemaSql.
    db.exec(SchemaSql);
    transaction.commit();
}

}  // namespace woning::host
