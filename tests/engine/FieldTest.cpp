/*
 * Checks how a value is converted to a field's kind and how the fields of an open Dataset read,
 * show and accept text. The conversions are first tried on coerceToKind alone; the other tests
 * share a fixture that builds a one-row table through TempAlias and opens a Dataset on it. Tests
 * that change a record call edit first, set a field, and then look at it through the typed
 * readers, displayText or editText. Text comes in by two ways: setText applies the field's edit
 * mask, while assignText goes past it but still converts.
 */
#include "engine/Errors.h"
#include "engine/Formats.h"
#include "support/EngineTables.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <typeinfo>

namespace woning::engine {
namespace {

using woning::testing::TempAlias;

// Two tables drive the same function: the first pairs an input with the exact Value it must
// become, the second lists inputs that must be refused. The case name is printed on failure,
// because the loops give every row the same source position.
TEST(CoerceToKindTest, ValuesBecomeTheFieldsKindOrAConversionError) {
    struct Case {
        const char* name;
        Value in;
        FieldKind kind;
        Value expected;
    };
    // Raw amounts count ten-thousandths, so 0.12346 is 1234.6 of them and rounds to raw 1235,
    // while raw 25000 stands for 2.5. Halves go to the even neighbour when an integer is wanted:
    // 2.5 gives 2 and 3.5 gives 4. Null, empty text and blank text all end as an empty Value, not
    // as zero or as an empty string.
    const Case cases[] = {
        {"whole to money", Value(std::int64_t{12}), FieldKind::Money, Value(Currency::fromWhole(12))},
        {"real to money rounds to four decimals", Value(0.12346), FieldKind::Money, Value(Currency::fromRaw(1235))},
        {"dutch text to money", Value(std::string("1234,5")), FieldKind::Money, Value(Currency::fromRaw(12345000))},
        {"money to integer halves to even", Value(Currency::fromRaw(25000)), FieldKind::Integer,
         Value(std::int64_t{2})},
        {"real to integer halves to even", Value(3.5), FieldKind::Integer, Value(std::int64_t{4})},
        {"text to integer", Value(std::string(" 42 ")), FieldKind::Integer, Value(std::int64_t{42})},
        {"whole to number", Value(std::int64_t{3}), FieldKind::Number, Value(3.0)},
        {"iso text to date", Value(std::string("2013-12-31")), FieldKind::Date, Value(Date::fromYmd(2013, 12, 31))},
        {"dutch text to date", Value(std::string("01-02-2013")), FieldKind::Date, Value(Date::fromYmd(2013, 2, 1))},
        {"empty text is an empty field", Value(std::string("")), FieldKind::Text, Value()},
        {"blank number text is empty", Value(std::string("  ")), FieldKind::Money, Value()},
        {"null stays null", Value(), FieldKind::Date, Value()},
        {"number to text", Value(Currency::fromRaw(15000)), FieldKind::Text, Value(std::string("1,5"))},
    };
    for (const auto& c : cases) EXPECT_EQ(coerceToKind(c.in, c.kind), c.expected) << c.name;

    // The limits differ per kind. An Integer field holds 32 bits, so 2^40 is refused although it
    // fits the int64 inside the Value. A Money raw is an int64 of ten-thousandths and ends at
    // 922337203685477.5807, so 10^15 does not fit; Number refuses that same whole, and infinity
    // too.
    const Case refused[] = {
        {"letters to integer", Value(std::string("12a")), FieldKind::Integer, {}},
        {"fraction to integer", Value(std::string("1,5")), FieldKind::Integer, {}},
        {"beyond 32 bits", Value(std::int64_t{1} << 40), FieldKind::Integer, {}},
        {"no date", Value(std::string("31-02-2013")), FieldKind::Date, {}},
        {"date to money", Value(Date::fromYmd(2013, 1, 1)), FieldKind::Money, {}},
        {"letters to money", Value(std::string("veel")), FieldKind::Money, {}},
        // A category no stored row may hold is not taken from typing either.
        {"number beyond the amounts' range", Value(std::string("99999999999999999")), FieldKind::Number, {}},
        {"whole beyond the amounts' range", Value(std::int64_t{1'000'000'000'000'000}), FieldKind::Number, {}},
        {"infinity to number", Value(std::numeric_limits<double>::infinity()), FieldKind::Number, {}},
        {"whole 10^15 to money", Value(std::int64_t{1'000'000'000'000'000}), FieldKind::Money, {}},
    };
    // EXPECT_THROW is also satisfied by a type derived from ConversionError. Where the exact type
    // matters, TypedTextIsReadAsTheFieldsKind compares typeid instead.
    for (const auto& c : refused) EXPECT_THROW(coerceToKind(c.in, c.kind), ConversionError) << c.name;
}

// GoogleTest constructs a new fixture for each test, so an edit, an added column or an updated row
// in one test is not carried to the next through these members.
class FieldTest : public ::testing::Test {
protected:
    // The order matters: the table and its row exist before the dataset is pointed at them, and
    // all fields are defined before open. The single record has ID 1, and VERHUUR is 0, which the
    // tests on empty display text rely on.
    void SetUp() override {
        applyDutchFormatSettings();
        alias.exec(
            "CREATE TABLE Woningalg (ID INTEGER, VERHUUR REAL, EWR_VERLEDEN REAL, EW_RESERVE REAL,"
            " KAPITAALVOORDEEL TEXT, VAN TEXT, AANTAL INTEGER);"
            "INSERT INTO Woningalg VALUES (1, 0, 1234.56, 15000, 'J', '2013-02-01', 7);");
        ds.setAlias("ZURV13");
        ds.setTableName("Woningalg");
        ds.addField({.name = "ID", .kind = FieldKind::Integer});
        // VERHUUR has a display format and no edit format, so its edit text is grouped as well.
        // EW_RESERVE below has both, "#,0" and "#", and therefore is edited without separators;
        // several tests set these two against each other.
        ds.addField({.name = "VERHUUR", .kind = FieldKind::Money, .displayFormat = "#,##"});
        ds.addField({.name = "EWR_VERLEDEN", .kind = FieldKind::Money, .currencyDisplay = true});
        ds.addField({.name = "EW_RESERVE", .kind = FieldKind::Money, .displayFormat = "#,0", .editFormat = "#"});
        ds.addField({.name = "KAPITAALVOORDEEL", .kind = FieldKind::Text, .size = 1, .editMask = ">C;1;_"});
        ds.addField({.name = "VAN", .kind = FieldKind::Date});
        ds.addField({.name = "AANTAL", .kind = FieldKind::Integer});
        ds.open();
    }

    // Members are destroyed in reverse order of declaration, so the dataset goes before the alias
    // whose table it has open. Swapping these two lines would turn that round.
    TempAlias alias;
    Dataset ds{"Tbl_Woningalg"};
};

// One stored value is read through several typed readers, which convert on the way out: 1234.56 is
// raw 12345600 as an amount and rounds to 1235 as an integer, where truncation would give 1234.
// The text of a date carries a four-digit year, unlike its display text.
TEST_F(FieldTest, ReadsOfEachKind) {
    EXPECT_EQ(ds.fieldByName("EWR_VERLEDEN").asCurrency(), Currency::fromRaw(12345600));
    EXPECT_EQ(ds.fieldByName("EWR_VERLEDEN").asInteger(), 1235);
    EXPECT_EQ(ds.fieldByName("VAN").asDate(), Date::fromYmd(2013, 2, 1));
    EXPECT_EQ(ds.fieldByName("VAN").asText(), "01-02-2013");
    EXPECT_EQ(ds.fieldByName("AANTAL").asCurrency(), Currency::fromWhole(7));
    // Null and the typed readers are separate matters: after clear, isNull tells that the field is
    // empty, while asDate and asCurrency return their zero values instead of throwing. Code that
    // must tell an empty amount from 0 has to ask isNull.
    ds.edit();
    ds.fieldByName("VAN").clear();
    ds.fieldByName("VERHUUR").clear();
    EXPECT_TRUE(ds.fieldByName("VAN").isNull());
    EXPECT_EQ(ds.fieldByName("VAN").asDate(), Date()) << "an empty date reads as the zero date";
    EXPECT_EQ(ds.fieldByName("VERHUUR").asCurrency(), Currency()) << "an empty amount reads as 0";
}

TEST_F(FieldTest, DisplayAndEditTextFollowTheFieldsFormats) {
    struct Case {
        const char* field;
        const char* display;
        const char* edit;
    };
    // The rows rest on the values inserted in SetUp. Without an edit format, VERHUUR falls back on
    // its display format for editing, so its zero is offered as an empty text too; EWR_VERLEDEN
    // loses both the currency sign and the grouping when edited.
    const Case cases[] = {
        {"VERHUUR", "", ""},                             // "#,##" shows zero as nothing
        {"EWR_VERLEDEN", "\u20AC 1.234,56", "1234,56"},  // currency display, edited plain
        {"EW_RESERVE", "15.000", "15000"},               // display "#,0", edit "#"
        {"KAPITAALVOORDEEL", "J", "J"},
        {"VAN", "01-02-13", "01-02-13"},
        {"AANTAL", "7", "7"},
    };
    for (const auto& c : cases) {
        Field& f = ds.fieldByName(c.field);
        EXPECT_EQ(f.displayText(), c.display) << c.field;
        EXPECT_EQ(f.editText(), c.edit) << c.field;
    }
    ds.edit();
    // The format "#,0" would print a zero as "0", so an empty text here shows that null is handled
    // before the number format comes into play.
    ds.fieldByName("EW_RESERVE").clear();
    EXPECT_EQ(ds.fieldByName("EW_RESERVE").displayText(), "") << "an empty field shows nothing, whatever its format";
}

// A date mask with a two-digit year checks what is typed; code assigns a whole date past it.
TEST_F(FieldTest, TextAssignedByCodeSkipsTheEditMaskThatTypedTextPasses) {
    // The column and its field are added while the dataset is closed, and reopening picks up both.
    // The existing row gets NULL in the new column, so TOT starts out empty.
    ds.close();
    alias.exec("ALTER TABLE Woningalg ADD COLUMN TOT TEXT");
    ds.addField({.name = "TOT", .kind = FieldKind::Date, .editMask = "!90/90/00;1;_"});
    ds.open();
    ds.edit();
    Field& tot = ds.fieldByName("TOT");
    // The mask offers two places for the year, so "31-12-2013" has two digits too many and is
    // refused before it is read as a date. The field must then still hold the NULL it started
    // with.
    EXPECT_THROW(tot.setText("31-12-2013"), InputMaskError);
    EXPECT_TRUE(tot.isNull());
    tot.assignText("31-12-2013");
    EXPECT_EQ(tot.asDate(), Date::fromYmd(2013, 12, 31));
    // "01-07-13" fits the mask, and its two-digit year is read as 2013. It also replaces the date
    // that assignText left behind, so the reading cannot come from the earlier value.
    tot.setText("01-07-13");
    EXPECT_EQ(tot.asDate(), Date::fromYmd(2013, 7, 1));
    EXPECT_THROW(tot.assignText("31-02-2013"), ConversionError) << "the conversion still holds";
}

// Accepted texts come first, each passing through mask and conversion: "1500,25" becomes raw
// 15002500. The refused ones follow in the same edit, so AANTAL is already empty when its bad
// texts are tried.
TEST_F(FieldTest, TypedTextIsReadAsTheFieldsKind) {
    ds.edit();
    ds.fieldByName("VERHUUR").setText("1500,25");
    EXPECT_EQ(ds.fieldByName("VERHUUR").asCurrency(), Currency::fromRaw(15002500));
    ds.fieldByName("KAPITAALVOORDEEL").setText("n");
    EXPECT_EQ(ds.fieldByName("KAPITAALVOORDEEL").asText(), "N") << "the mask's '>' upper-cases";
    ds.fieldByName("VAN").setText("31-12-13");
    EXPECT_EQ(ds.fieldByName("VAN").asDate(), Date::fromYmd(2013, 12, 31));
    ds.fieldByName("AANTAL").setText("");
    EXPECT_TRUE(ds.fieldByName("AANTAL").isNull());

    // A number field refuses a text as the table engine does, which the window shows; a date that
    // does not exist is a conversion error, which the window absorbs as a typing slip.
    enum class Refusal { Engine, Conversion };
    struct Refused {
        const char* field;
        const char* text;
        Refusal by;
    } refused[] = {
        {"VERHUUR", "12a", Refusal::Engine},        {"VERHUUR", "1-2", Refusal::Engine},
        {"VERHUUR", "-", Refusal::Engine},          {"VERHUUR", ",", Refusal::Engine},
        {"EWR_VERLEDEN", "1,2,3", Refusal::Engine}, {"AANTAL", "1,5", Refusal::Engine},
        {"AANTAL", "99999999999", Refusal::Engine}, {"VAN", "32-01-13", Refusal::Conversion},
        {"VAN", "31-02-13", Refusal::Conversion},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        // Taken before the attempt, so that the last check can show that a refused text leaves the
        // field's value as it was.
        std::string before = ds.fieldByName(c.field).asText();
        try {
            ds.fieldByName(c.field).setText(c.text);
            ADD_FAILURE() << "taken";
        } catch (const std::exception& e) {
            // The window tells the kinds apart by their exact type.
            EXPECT_EQ(typeid(e) == typeid(EngineError), c.by == Refusal::Engine) << typeid(e).name();
            // Because e is a reference to a polymorphic type, typeid yields the type that was
            // actually thrown. Comparing both types for every row also catches a subclass of
            // either, which a plain catch clause would accept.
            EXPECT_EQ(typeid(e) == typeid(ConversionError), c.by == Refusal::Conversion) << typeid(e).name();
            // An engine refusal must name the field in its message, for instance "AANTAL" for
            // "99999999999", which is beyond 32 bits.
            if (c.by == Refusal::Engine) EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
        EXPECT_EQ(ds.fieldByName(c.field).asText(), before);
    }
}

// What is typed into a grouped amount may lose its digits and keep its separators ("250.000"
// with the digits deleted): nothing is left to read, so the field is empty, in every number kind.
TEST_F(FieldTest, ATextWithNothingLeftButThousandsSeparatorsIsAnEmptyValue) {
    ds.edit();
    Field& verhuur = ds.fieldByName("VERHUUR");  // "#,##"
    for (const char* typed : {".", " . ", "...", ".\t"}) {
        SCOPED_TRACE(typed);
        // An amount is put in first in every round. Without it, the null left by the previous
        // round would satisfy the checks even if the separators-only text did nothing.
        verhuur.setText("250.000");
        verhuur.setText(typed);
        EXPECT_TRUE(verhuur.isNull());
        EXPECT_EQ(verhuur.asCurrency(), Currency());
    }
    // The same rule is checked on valueOfText with bare definitions, without dataset or record,
    // which makes it easy to cover Money and Number and both grouped formats.
    const FieldDef grouped[] = {
        {.name = "AMOUNT", .kind = FieldKind::Money, .displayFormat = "#,##"},
        {.name = "AMOUNT", .kind = FieldKind::Money, .displayFormat = "#,0"},
        {.name = "NUMBER", .kind = FieldKind::Number, .displayFormat = "#,##"},
    };
    for (const FieldDef& def : grouped) EXPECT_EQ(valueOfText(def, "."), Value()) << def.displayFormat;
    EXPECT_THROW(ds.fieldByName("EW_RESERVE").setText("."), EngineError) << "edited in \"#\": a '.' is no separator";
}

// An amount edited in its grouped display format comes back with its thousands separators,
// also after the user typed into the middle or the end of them; the typed value is never lost.
TEST_F(FieldTest, AmountEditedInAGroupedFormatReadsBackItsThousandsSeparators) {
    ds.edit();
    Field& verhuur = ds.fieldByName("VERHUUR");  // "#,##", no edit format
    const std::pair<const char*, std::int64_t> cases[] = {
        {"300.000", 300000}, {"300.0001", 3000001}, {"1.234.567,5", 1234567}, {"-1.500", -1500}};
    // Separators are dropped wherever they stand, so "300.0001" is read as 3000001 and not as a
    // fraction. truncated() cuts off the decimals, which is why "1.234.567,5" is compared with
    // 1234567.
    for (const auto& [typed, whole] : cases) {
        verhuur.setText(typed);
        EXPECT_EQ(verhuur.asCurrency().truncated(), whole) << typed;
    }
    verhuur.setText("300.000");
    // The offered edit text is "300.000"; with a digit appended it becomes "300.0001", whose
    // groups no longer have three digits. It must still read as 3000001.
    verhuur.setText(verhuur.editText() + "1");
    EXPECT_EQ(verhuur.asCurrency(), Currency::fromWhole(3000001)) << "a digit appended to the offered text";
    EXPECT_THROW(ds.fieldByName("EW_RESERVE").setText("15.000"), EngineError)
        << "a field edited in \"#\" offers no separators and reads none";
}

// A stored value that does not read as the field's kind is shown and written back as stored,
// never replaced by an empty field.
TEST_F(FieldTest, UnreadableStoredValueIsKeptAsStored) {
    alias.exec("UPDATE Woningalg SET VAN = 'onbekend'");
    // The update went to the table directly, behind the open dataset, so the record has to be read
    // again before the field can show the new text.
    ds.refresh();
    EXPECT_EQ(ds.fieldByName("VAN").displayText(), "onbekend");
    EXPECT_THROW(ds.fieldByName("VAN").asDate(), StoredValueError);
    ds.edit();
    // Another field is changed so that post has something to write. The value of VAN is then read
    // from the database itself, past the dataset, to show that the post left the stored text
    // alone.
    ds.fieldByName("AANTAL").setInteger(8);
    ds.post();
    EXPECT_EQ(std::get<std::string>(testing::sqlValue(*alias.database(), "SELECT VAN FROM Woningalg")), "onbekend");
}

// The key searched for is 5 while the only record has ID 1, so gotoKey fails and the field shows
// the record's own 1 again. Both handlers count into one variable, so zero at the end covers the
// assignment as well as the failed search.
TEST_F(FieldTest, SetKeyAssignsTheKeyBufferWithoutEvents) {
    int events = 0;
    ds.fieldByName("ID").onValidate = [&](Field&) { ++events; };
    ds.fieldByName("ID").onChange = [&](Field&) { ++events; };
    ds.setKey();
    ds.fieldByName("ID").setValue(Value(std::int64_t{5}));
    EXPECT_EQ(ds.fieldByName("ID").asInteger(), 5) << "in set key the fields show the key";
    EXPECT_FALSE(ds.gotoKey());
    EXPECT_EQ(ds.fieldByName("ID").asInteger(), 1) << "the record itself is untouched";
    EXPECT_EQ(events, 0);
}

}  // namespace
}  // namespace woning::engine
