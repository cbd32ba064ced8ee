/*
 * Drives a dataset through browse, insert, edit and inactive against temporary databases, and
 * checks after a call which events fired, which state it ended in and what the table holds. The
 * parameterised tests share one open dataset and mostly read the table back with separate SQL, so
 * that a value still in the edit buffer cannot pass for a stored one. A test that needs a
 * calculated field closes the dataset, adds the field and opens it again. The event order test
 * uses none of this fixture: it builds a database and a dataset for each of its cases.
 */
#include "engine/DataSource.h"
#include "engine/Errors.h"
#include "engine/Text.h"
#include "support/EngineTables.h"

#include <gtest/gtest.h>

#include <functional>

namespace woning::engine {
namespace {

using testing::EventTrace;
using testing::sqlCount;
using testing::sqlValue;
using woning::testing::TempAlias;

// An unlinked dwelling dataset over the shared fixture (three rows in index order ID, CAT).
class DatasetStateTest : public ::testing::TestWithParam<testing::Backend> {
protected:
    void SetUp() override {
        WONING_REQUIRE_BACKEND(GetParam());
        testing::createClientTables(alias);
        ds.setAlias("ZURV13");
        // The extension and the lower-case index name below are deliberate variations: the event
        // order test reaches the same table and index as "Woning" and "Index_Woning". Every test
        // on this fixture therefore also depends on both spellings being resolved.
        ds.setTableName("Woning.db");
        ds.setIndexName("index_woning");
        testing::declareWoningFields(ds);
        // Opens on Dorpsstraat 1 (rowid 1, WOZ 250000); next() then leads to Molen 3 (rowid 2) and
        // Kade 9 (rowid 3). The tests below rely on these positions and rowids without looking
        // them up.
        ds.open();
    }

    Database& db() { return *alias.database(); }

    // Declared before ds so that it is destroyed after it: the dataset goes while its database
    // still exists.
    TempAlias alias{GetParam()};
    Dataset ds{"Tbl_WoningInkomsten"};
};

// The order in which events reach the record rules and the status bars, per operation.
TEST(DatasetEventOrderTest, EventOrderPerOperation) {
    // arrange brings the dataset to the starting point and its events are thrown away; act is the
    // call whose events are compared. An empty arrange starts the case in browse on the first row.
    struct Case {
        const char* name;
        std::function<void(Dataset&)> arrange;  // before tracing starts
        std::function<void(Dataset&)> act;
        std::vector<std::string> expected;
        DatasetState endState;
    };
    // The assignment is what makes a row changed, and that decides how an edit is ended: with it
    // append() posts the edit, without it append() cancels and only state:Browse is seen. The
    // arrange functions hold this lambda by reference, so it must stay in scope as long as the
    // cases.
    auto typeInto = [](Dataset& d) { d.fieldByName("OMSCHRIJVING").setValue(Value(std::string("nieuw"))); };
    const Case cases[] = {
        {"append in browse",
         {},
         [](Dataset& d) { d.append(); },
         {"beforeInsert", "newRecord", "state:Insert", "afterInsert"},
         DatasetState::Insert},
        {"append ends a changed edit by posting",
         [&](Dataset& d) {
             // The edited row is finished completely, up to afterPost, before beforeInsert of the
             // new row fires. A handler of the new row thus never runs while the old one is still
             // open.
             d.edit();
             typeInto(d);
         },
         [](Dataset& d) { d.append(); },
         {"beforePost", "state:Browse", "afterPost", "beforeInsert", "newRecord", "state:Insert", "afterInsert"},
         DatasetState::Insert},
        {"append ends an unchanged edit by cancelling",
         [](Dataset& d) { d.edit(); },
         [](Dataset& d) { d.append(); },
         {"state:Browse", "beforeInsert", "newRecord", "state:Insert", "afterInsert"},
         DatasetState::Insert},
        {"edit", {}, [](Dataset& d) { d.edit(); }, {"beforeEdit", "state:Edit", "afterEdit"}, DatasetState::Edit},
        {"edit while editing does nothing",
         [](Dataset& d) { d.edit(); },
         [](Dataset& d) { d.edit(); },
         {},
         DatasetState::Edit},
        {"post of an edit",
         [&](Dataset& d) {
             // beforePost comes before the state change, while a handler can still refuse the
             // post; by the time afterPost runs the dataset is back in browse.
             d.edit();
             typeInto(d);
         },
         [](Dataset& d) { d.post(); },
         {"beforePost", "state:Browse", "afterPost"},
         DatasetState::Browse},
        {"post of a new row",
         [&](Dataset& d) {
             d.append();
             typeInto(d);
         },
         [](Dataset& d) { d.post(); },
         {"beforePost", "state:Browse", "afterPost"},
         DatasetState::Browse},
        {"cancel of an edit",
         [&](Dataset& d) {
             d.edit();
             typeInto(d);
         },
         [](Dataset& d) { d.cancel(); },
         {"state:Browse"},
         DatasetState::Browse},
        {"cancel in browse does nothing", {}, [](Dataset& d) { d.cancel(); }, {}, DatasetState::Browse},
        {"delete", {}, [](Dataset& d) { d.deleteRecord(); }, {"beforeDelete", "afterDelete"}, DatasetState::Browse},
        {"refresh posts a changed row",
         [&](Dataset& d) {
             d.edit();
             typeInto(d);
         },
         [](Dataset& d) { d.refresh(); },
         {"beforePost", "state:Browse", "afterPost"},
         DatasetState::Browse},
        {"refresh cancels an untouched new row",
         [](Dataset& d) { d.append(); },
         [](Dataset& d) { d.refresh(); },
         {"state:Browse"},
         DatasetState::Browse},
        {"refresh in browse only re-reads", {}, [](Dataset& d) { d.refresh(); }, {}, DatasetState::Browse},
        {"close drops a changed edit",
         [&](Dataset& d) {
             // Unlike a move, append or refresh, close() does not post: typed values are lost
             // without a beforePost, and the state goes to Inactive without passing Browse. A
             // caller that wants to keep them has to post first.
             d.edit();
             typeInto(d);
         },
         [](Dataset& d) { d.close(); },
         {"state:Inactive"},
         DatasetState::Inactive},
        {"moving ends a changed edit",
         [&](Dataset& d) {
             d.edit();
             typeInto(d);
         },
         [](Dataset& d) { d.next(); },
         {"beforePost", "state:Browse", "afterPost"},
         DatasetState::Browse},
    };
    for (const auto& c : cases) {
        // The cases add, change and delete rows, so each gets its own database; sharing one would
        // make a result depend on the cases before it.
        TempAlias fresh;
        testing::createClientTables(fresh);
        Dataset d("Tbl_WoningInkomsten");
        d.setAlias("ZURV13");
        d.setTableName("Woning");
        d.setIndexName("Index_Woning");
        testing::declareWoningFields(d);
        d.open();
        EventTrace trace(d);
        if (c.arrange) c.arrange(d);
        // Discards what arrange raised, so that the comparison below holds the events of act
        // alone.
        trace.take();
        c.act(d);
        EXPECT_EQ(trace.take(), c.expected) << c.name;
        EXPECT_EQ(d.state(), c.endState) << c.name;
    }
}

TEST_P(DatasetStateTest, EditOnAnEmptyDatasetStartsANewRow) {
    alias.exec("DELETE FROM Woning");
    // The DELETE went past the dataset, which still holds the rows it read. Only after this
    // refresh does it know it is empty, and edit() then goes the way of append(): no beforeEdit,
    // and the state becomes Insert instead of Edit.
    ds.refresh();
    EventTrace trace(ds);
    ds.edit();
    EXPECT_EQ(trace.take(), (std::vector<std::string>{"beforeInsert", "newRecord", "state:Insert", "afterInsert"}));
    EXPECT_EQ(ds.state(), DatasetState::Insert);
}

TEST_P(DatasetStateTest, RefreshPostsOnlyAChangedRow) {
    ds.append();
    ds.refresh();  // untouched: cancelled
    EXPECT_EQ(sqlCount(db(), "SELECT COUNT(*) FROM Woning"), 3);
    ds.append();
    // One assigned field is enough to make the new row changed, so the same refresh() that
    // cancelled the row above now posts this one.
    ds.fieldByName("ID").setValue(Value(std::int64_t{4}));
    ds.refresh();
    EXPECT_EQ(sqlCount(db(), "SELECT COUNT(*) FROM Woning WHERE ID = 4"), 1);
    EXPECT_EQ(ds.fieldByName("ID").asInteger(), 4) << "the cursor stays on the posted row";
}

// A control that still holds typed text hands it over before a move decides between post and
// cancel: the text makes the row changed, so it is posted rather than dropped with the row.
TEST_P(DatasetStateTest, MovingTakesTextAControlStillHoldsBeforeDecidingToPost) {
    // Stands in for an edit control: it keeps typed text to itself until the data source asks for
    // it through updateRecord(). The text is cleared after it is handed over, so a second request
    // changes nothing.
    struct PendingEdit : DataSourceObserver {
        Dataset* dataset = nullptr;
        std::string pending;
        void updateRecord() override {
            if (pending.empty()) return;
            dataset->fieldByName("OMSCHRIJVING").setText(pending);
            pending.clear();
        }
    };
    DataSource source("DtSrc_WoningInkomsten", &ds);
    PendingEdit control;
    control.dataset = &ds;
    source.addObserver(&control);
    // The new row has no assigned field when first() is called; only the pending text can make it
    // changed. If the dataset looked for changes before asking its observers, it would cancel the
    // row and the count below would be 0.
    ds.append();
    control.pending = "Getypt maar niet afgegeven";
    ds.first();
    // control is destroyed before source, being declared later, so it is taken off the source
    // while both still exist.
    source.removeObserver(&control);
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    EXPECT_EQ(sqlCount(db(), "SELECT COUNT(*) FROM Woning WHERE OMSCHRIJVING = 'Getypt maar niet afgegeven'"), 1);
}

TEST_P(DatasetStateTest, RefusedPostKeepsStateAndTypedValues) {
    // The exception leaves post() through the caller. Nothing may have been written by then, and
    // the dataset must still be in the edit with both typed values, so that the user can correct
    // them and try again.
    ds.beforePost = [](Dataset&) { throw ModuleError("geweigerd"); };
    ds.edit();
    ds.fieldByName("OMSCHRIJVING").setValue(Value(std::string("Nieuwe naam")));
    ds.fieldByName("WOZ").setValue(Value(Currency::fromWhole(123)));
    EXPECT_THROW(ds.post(), ModuleError);
    EXPECT_EQ(ds.state(), DatasetState::Edit);
    EXPECT_TRUE(ds.isModified());
    EXPECT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), "Nieuwe naam");
    EXPECT_EQ(ds.fieldByName("WOZ").asCurrency(), Currency::fromWhole(123));
    EXPECT_EQ(std::get<std::string>(sqlValue(db(), "SELECT OMSCHRIJVING FROM Woning WHERE rowid = 1")),
              "Dorpsstraat 1");
    // With the refusal gone the same edit is posted without typing anything again, which shows
    // that the failed attempt left the buffer usable.
    ds.beforePost = nullptr;
    ds.post();
    EXPECT_EQ(std::get<std::string>(sqlValue(db(), "SELECT OMSCHRIJVING FROM Woning WHERE rowid = 1")), "Nieuwe naam");
}

// Assignment: validate sees the proposed value through the field, then change, then calculated
// fields, then the data sources; a refusal leaves the old value and reaches the assigner.
TEST_P(DatasetStateTest, FieldAssignmentOrderAndValidateRefusal) {
    ds.close();
    ds.addField({.name = "CALC_DUBBEL", .kind = FieldKind::Money, .calculated = true});
    ds.open();
    std::vector<std::string> trace;
    Field& woz = ds.fieldByName("WOZ");
    // The handler reads the proposed amount through the field itself, before it is accepted.
    // Throwing here is the way to refuse it: 300000 passes, 2000000 lies above the limit of
    // 1000000 and is rejected.
    woz.onValidate = [&](Field& f) {
        trace.push_back("validate:" + f.asCurrency().toString());
        if (f.asCurrency() > Currency::fromWhole(1000000)) throw ModuleError("te hoog");
    };
    woz.onChange = [&](Field& f) { trace.push_back("change:" + f.asCurrency().toString()); };
    ds.onCalcFields = [&](Dataset& d) {
        // While this handler runs the dataset reports the state CalcFields; afterwards it is back
        // in the state it came from, here Edit.
        trace.push_back("calc:" + std::string(toString(d.state())));
        d.fieldByName("CALC_DUBBEL").setCurrency(d.fieldByName("WOZ").asCurrency() * 2);
    };
    DataSource source("DtSrc", &ds);
    source.onDataChange = [&](DataSource&, const Field* f) { trace.push_back(f ? "data:" + f->name() : "data"); };
    ds.edit();
    // Drops what opening the edit may have put in the trace, leaving the events of the assignment
    // alone.
    trace.clear();

    woz.setValue(Value(Currency::fromWhole(300000)));
    EXPECT_EQ(trace, (std::vector<std::string>{"validate:300000", "change:300000", "calc:CalcFields", "data:WOZ"}));
    EXPECT_EQ(ds.fieldByName("CALC_DUBBEL").asCurrency(), Currency::fromWhole(600000));
    EXPECT_EQ(ds.state(), DatasetState::Edit);

    trace.clear();
    EXPECT_THROW(woz.setValue(Value(Currency::fromWhole(2000000))), ModuleError);
    // The refusal stops the chain at its first step: no change, no calculation and no notice to
    // the data source. The field goes back to 300000 and the calculated field still matches it at
    // 600000.
    EXPECT_EQ(trace, (std::vector<std::string>{"validate:2000000"}));
    EXPECT_EQ(woz.asCurrency(), Currency::fromWhole(300000));
    EXPECT_EQ(ds.fieldByName("CALC_DUBBEL").asCurrency(), Currency::fromWhole(600000));
}

TEST_P(DatasetStateTest, AssignmentOutsideEditIsRefused) {
    // Assigning in browse does not start an edit by itself; the caller has to call edit() first,
    // and the row keeps its 250000.
    EXPECT_THROW(ds.fieldByName("WOZ").setValue(Value(Currency::fromWhole(1))), ModuleError);
    EXPECT_EQ(ds.fieldByName("WOZ").asCurrency(), Currency::fromWhole(250000));
    EXPECT_EQ(ds.state(), DatasetState::Browse);
}

TEST_P(DatasetStateTest, CalculatedFieldsStartEmptyAndAreNeverStored) {
    ds.close();
    ds.addField({.name = "CALC_TELLER", .kind = FieldKind::Integer, .calculated = true});
    ds.open();
    int runs = 0;
    std::vector<bool> startedEmpty;
    ds.onCalcFields = [&](Dataset& d) {
        startedEmpty.push_back(d.fieldByName("CALC_TELLER").isNull());
        d.fieldByName("CALC_TELLER").setInteger(++runs);
        // Within this handler only calculated fields can be assigned. A stored field is refused
        // even here, so that calculating can never change the row.
        EXPECT_THROW(d.fieldByName("WOZ").setValue(Value(Currency())), ModuleError) << "stored fields stay";
    };
    ds.refresh();
    ds.next();
    // One run for the refresh and one for the row next() moved to. The second run found the field
    // empty although the first had put 1 in it: nothing is carried over from row to row.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(ds.fieldByName("CALC_TELLER").asInteger(), 2);
    ds.edit();
    ds.fieldByName("CAT").setValue(Value(3.0));
    ds.post();
    for (bool empty : startedEmpty) EXPECT_TRUE(empty);
    EXPECT_EQ(ds.state(), DatasetState::Browse);
    // Compared without regard to case because the server backend stores the table's names in lower
    // case; an exact comparison could miss the column there.
    for (const auto& column : db().tableColumns(db().resolveTable("Woning")))
        EXPECT_FALSE(engine::text::equalsIgnoreCase(column.name, "CALC_TELLER"));
}

// The post writes the declared fields of its own row and leaves the host's columns alone.
TEST_P(DatasetStateTest, PostWritesDeclaredFieldsInStorageForms) {
    ds.append();
    ds.fieldByName("ID").setValue(Value(std::int64_t{2}));
    ds.fieldByName("CAT").setText("2");
    ds.fieldByName("OMSCHRIJVING").setText("Ring 4");
    // Typed text follows Dutch notation: a decimal comma here, and the day first in the date
    // below, so 01-03-2013 is 1 March and is stored as 2013-03-01.
    ds.fieldByName("WOZ").setText("1234,5");
    ds.fieldByName("VAN").setText("01-03-2013");
    ds.post();
    // The row just posted has the highest rowid, which is how the checks below find it again.
    std::int64_t rowid = sqlCount(db(), "SELECT MAX(rowid) FROM Woning");
    std::string where = " FROM Woning WHERE rowid = " + std::to_string(rowid);
    if (alias.onServer()) {
        EXPECT_EQ(std::get<std::string>(sqlValue(db(),
                                                 "SELECT concat(pg_typeof(ID), ',', pg_typeof(CAT), ',', "
                                                 "pg_typeof(WOZ), ',', pg_typeof(VAN))" +
                                                     where)),
                  "integer,double precision,numeric,date");
        // The raw value counts ten-thousandths, so 1234.5 is 12,345,000. The server's numeric
        // column gives it back exactly; SQLite holds a real, hence the comparison as a double in
        // the other branch.
        EXPECT_EQ(std::get<Currency>(sqlValue(db(), "SELECT WOZ" + where)), Currency::fromRaw(12'345'000));
    } else {
        EXPECT_EQ(std::get<std::string>(
                      sqlValue(db(), "SELECT typeof(ID) || typeof(CAT) || typeof(WOZ) || typeof(VAN)" + where)),
                  "integerrealrealtext");
        EXPECT_DOUBLE_EQ(std::get<double>(sqlValue(db(), "SELECT WOZ" + where)), 1234.5);
    }
    EXPECT_EQ(std::get<std::string>(sqlValue(db(), "SELECT VAN" + where)), "2013-03-01");
    EXPECT_TRUE(isNull(sqlValue(db(), "SELECT EXTRA" + where)));

    ds.edit();
    // A cleared field is stored as null, not as an empty text.
    ds.fieldByName("VAN").clear();
    ds.post();
    EXPECT_TRUE(isNull(sqlValue(db(), "SELECT VAN" + where)));
    ds.first();
    ds.edit();
    ds.fieldByName("WOZ").setValue(Value(Currency::fromWhole(1)));
    ds.post();
    // EXTRA is not among the declared fields. An update that wrote the whole row instead of the
    // declared columns would lose the value "host".
    EXPECT_EQ(std::get<std::string>(sqlValue(db(), "SELECT EXTRA FROM Woning WHERE rowid = 1")), "host");
}

// Too long a text is refused rather than cut off; the field keeps what it had.
TEST_P(DatasetStateTest, TooLongTextIsAConversionErrorAndKeepsTheValue) {
    ds.edit();
    const std::string thirty(30, 'x');
    ds.fieldByName("OMSCHRIJVING").setText(thirty);
    EXPECT_THROW(ds.fieldByName("OMSCHRIJVING").setText(thirty + "y"), ConversionError);
    EXPECT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), thirty);
    // Characters, not bytes: thirty accented letters fit.
    std::string accented;
    // Each of these letters takes two bytes in UTF-8, so the text is 60 bytes long but 30
    // characters; a limit counted in bytes would refuse it.
    for (int i = 0; i < 30; ++i) accented += "\xC3\xA9";
    EXPECT_NO_THROW(ds.fieldByName("OMSCHRIJVING").setText(accented));
}

TEST_P(DatasetStateTest, DeleteMovesToANeighbourAndIsStored) {
    ds.next();  // the second row of client 1
    ds.deleteRecord();
    EXPECT_EQ(sqlCount(db(), "SELECT COUNT(*) FROM Woning"), 2);
    // Molen 3 is gone and the cursor takes the row after it. Deleting Kade 9, the last row, leaves
    // none after it, so the cursor falls back to the one before.
    EXPECT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), "Kade 9");
    ds.deleteRecord();
    EXPECT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), "Dorpsstraat 1") << "the last row deleted: the prior one";
    ds.deleteRecord();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_THROW(ds.deleteRecord(), ModuleError);
}

TEST_P(DatasetStateTest, RefreshKeepsTheRowAndSeesOtherProgramsWrites) {
    ds.next();
    alias.exec("UPDATE Woning SET OMSCHRIJVING = 'Molen 3a' WHERE rowid = 2");
    // ID 0 sorts before the other rows and shifts them one place. Staying on the same position
    // would now give Dorpsstraat 1, so the refresh has to find the row by its identity.
    alias.exec("INSERT INTO Woning (ID, CAT, OMSCHRIJVING) VALUES (0, 0, 'vooraan')");
    ds.refresh();
    EXPECT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), "Molen 3a");
    alias.exec("DELETE FROM Woning WHERE rowid = 2");
    ds.refresh();
    EXPECT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), "Kade 9") << "gone: the next row in index order";
}

TEST_P(DatasetStateTest, ReadOnlyDatasetWithoutDeclaredFieldsTakesAllColumns) {
    // The server table needs its own rowid column, which SQLite has built in. NULLS FIRST gives
    // the server index the order SQLite uses, where nulls sort lowest.
    alias.exec(
        alias.onServer()
            ? "CREATE TABLE Landcodes (rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, LANDCODE varchar(4), "
              "OMSCHRIJVING text, VOLGNR integer);"
              "CREATE INDEX Landcodes__Index_Code ON Landcodes (LANDCODE NULLS FIRST);"
              "INSERT INTO Landcodes (LANDCODE, OMSCHRIJVING, VOLGNR) VALUES ('NL', 'Nederland', 2), ('BE', 'Belgie', "
              "1);"
            : "CREATE TABLE Landcodes (LANDCODE TEXT(4), OMSCHRIJVING TEXT, VOLGNR INTEGER);"
              "CREATE INDEX Landcodes__Index_Code ON Landcodes (LANDCODE);"
              "INSERT INTO Landcodes VALUES ('NL', 'Nederland', 2), ('BE', 'Belgie', 1);");
    Dataset codes("Tbl_Landcodes");
    codes.setAlias("ZURV13");
    codes.setTableName("Landcodes.db");
    codes.setReadOnly(true);
    codes.open();
    codes.setIndexName("Index_Code");
    // Three on both backends: the server's rowid column is not offered as a field.
    ASSERT_EQ(codes.fields().size(), 3u);
    EXPECT_EQ(codes.fields()[0]->name(), alias.storedName("LANDCODE"));
    EXPECT_EQ(codes.fields()[0]->kind(), FieldKind::Text);
    EXPECT_EQ(codes.fields()[2]->kind(), FieldKind::Integer);
    EXPECT_EQ(codes.fieldByName("LANDCODE").asText(), "NL") << "switching the index keeps the row";
    codes.first();
    EXPECT_EQ(codes.fieldByName("LANDCODE").asText(), "BE");
    // Rows count from 0 in index order, so 1 is NL while the cursor stands on BE.
    EXPECT_EQ(std::get<std::string>(codes.valueAt(1, codes.fieldByName("landcode"))), "NL");
    EXPECT_THROW(codes.edit(), ModuleError);
    EXPECT_THROW(codes.append(), ModuleError);
    EXPECT_EQ(codes.state(), DatasetState::Browse);
}

TEST_P(DatasetStateTest, MissingIndexOrColumnIsAnEngineError) {
    Dataset d("Tbl_Test");
    d.setAlias("ZURV13");
    d.setTableName("Woning");
    d.setIndexName("Index_Onbekend");
    testing::declareWoningFields(d);
    // Caught by hand rather than with EXPECT_THROW because the message has to name the missing
    // index.
    try {
        d.open();
        FAIL() << "no error";
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find("Index_Onbekend"), std::string::npos) << e.what();
    }
    Dataset e("Tbl_Test");
    e.setAlias("ZURV13");
    e.setTableName("Woning");
    e.addField({.name = "BESTAAT_NIET", .kind = FieldKind::Integer});
    EXPECT_THROW(e.open(), EngineError);
    // A failed open leaves the dataset closed, not half open.
    EXPECT_FALSE(e.isOpen());
}

WONING_ON_BOTH_BACKENDS(DatasetStateTest);

}  // namespace
}  // namespace woning::engine
