#pragma once

#include "data/engine/DataSource.h"
#include "data/engine/Database.h"
#include "data/engine/Dataset.h"

#include "support/TempAlias.h"

#include <memory>
#include <string>
#include <vector>

namespace woning::testing {

using engine::Database;
using engine::DataSource;
using engine::Dataset;
using engine::FieldKind;
using engine::Statement;
using engine::Value;

// The dwelling-like tables the engine tests share: a client table with an integer primary key
// and a per-client table whose index starts with ID.
inline void createClientTables(const TempAlias& alias) {
    alias.exec(R"(
        CREATE TABLE Belplichtige (ID INTEGER PRIMARY KEY, CORRESP_NAAM TEXT);
        CREATE TABLE Woning (ID INTEGER, CAT REAL, OMSCHRIJVING TEXT, WOZ REAL, VAN TEXT, EXTRA TEXT);
        CREATE INDEX Woning__Index_Woning ON Woning (ID, CAT);
        INSERT INTO Belplichtige VALUES (1, 'Jansen'), (2, 'De Vries'), (3, 'Zonder woning');
        INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, EXTRA) VALUES
            (1, 1, 'Dorpsstraat 1', 250000, 'host'), (1, 2, 'Molen 3', 400000, 'host'),
            (2, 1, 'Kade 9', 180000, 'host');
    )");
}

// The declared fields of the dwelling dataset (EXTRA is the host's and never declared).
inline void declareWoningFields(Dataset& ds) {
    ds.addField({.name = "ID", .kind = FieldKind::Integer});
    ds.addField({.name = "CAT", .kind = FieldKind::Number});
    ds.addField({.name = "OMSCHRIJVING", .kind = FieldKind::Text, .size = 30});
    ds.addField({.name = "WOZ", .kind = FieldKind::Money, .displayFormat = "#,##"});
    ds.addField({.name = "VAN", .kind = FieldKind::Date});
}

inline void declareClientFields(Dataset& ds) {
    ds.addField({.name = "ID", .kind = FieldKind::AutoIncrement, .readOnly = true});
    ds.addField({.name = "CORRESP_NAAM", .kind = FieldKind::Text, .size = 30});
}

// Opens the dataset on the client table of createClientTables, with the declared client fields.
inline void openClients(Dataset& ds) {
    ds.setAlias(TempAlias::Alias);
    ds.setTableName("Belplichtige");
    declareClientFields(ds);
    ds.open();
}

// Opens the dataset on the dwelling table of createClientTables (named as given), with the
// declared dwelling fields.
inline void openDwellings(Dataset& ds, const std::string& tableName = "Woning") {
    ds.setAlias(TempAlias::Alias);
    ds.setTableName(tableName);
    declareWoningFields(ds);
    ds.open();
}

// Records every event of a dataset and of one data source on it, by name, in order.
class EventTrace {
public:
    explicit EventTrace(Dataset& ds) : source_("DtSrc_Trace", &ds) {
        auto record = [this](const char* name) { return [this, name](Dataset&) { events.emplace_back(name); }; };
        ds.beforeInsert = record("beforeInsert");
        ds.afterInsert = record("afterInsert");
        ds.beforeEdit = record("beforeEdit");
        ds.afterEdit = record("afterEdit");
        ds.beforePost = record("beforePost");
        ds.afterPost = record("afterPost");
        ds.beforeDelete = record("beforeDelete");
        ds.afterDelete = record("afterDelete");
        ds.onNewRecord = record("newRecord");
        source_.onStateChange = [this](DataSource& s) {
            events.push_back("state:" + std::string(toString(s.dataset()->state())));
        };
    }

    std::vector<std::string> take() {
        auto out = std::move(events);
        events.clear();
        return out;
    }

    DataSource& source() { return source_; }
    std::vector<std::string> events;

private:
    DataSource source_;
};

// A value read with plain SQL, as another program sees the file.
inline Value sqlValue(Database& db, const std::string& sql) {
    Statement st = db.prepare(sql);
    return st.step() ? st.column(0) : Value();
}

inline std::int64_t sqlCount(Database& db, const std::string& sql) {
    Value v = sqlValue(db, sql);
    return std::get<std::int64_t>(v);
}

}  // namespace woning::testing
