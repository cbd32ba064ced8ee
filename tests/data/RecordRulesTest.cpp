// The field rules of the dwelling and general tables, driven through the engine's field
// assignments as the window's controls make them.
#include "DataModuleFixture.h"
#include "engine/Errors.h"

#include <optional>
#include <string>

namespace woning::testing {
namespace {

using engine::Currency;
using engine::Date;
using engine::Field;

// Assigns a value and returns the refusal's message, or nullopt when the value was taken.
template <class Assign>
std::optional<std::string> refusal(Assign assign) {
    // Only engine::ModuleError counts as a refusal; another kind of exception leaves the helper
    // and fails the calling test.
    try {
        assign();
        return std::nullopt;
    } catch (const engine::ModuleError& error) {
        return std::string(error.what());
    }
}

constexpr char GerechtMessage[] = "Percentage gerechtigdheid kan niet groter dan 100 % zijn";
constexpr char EwMessage[] = "Percentage kan niet groter dan 100 % zijn";
constexpr char BelplMessage[] = "Belastingplichtige: Percentage kan niet groter dan 100 % zijn";
constexpr char PartnerMessage[] = "Partner: Percentage kan niet groter dan 100 % zijn";
constexpr char SumMessage[] = "Percentage Belastingplichtige + Partner samen kan niet groter dan 100 % zijn";
constexpr char YearMessage[] = "Het jaar moet gelijk zijn aan het belastingjaar: 13";

// GoogleTest treats this derived fixture as a suite of its own, hence the separate instantiation
// at the end of the file. Its helper hands each case a row without the values of the case before.
class PercentageRuleTest : public DataModuleTest {
protected:
    // A new row of the field's table; a pending row of an earlier case is dropped first.
    Field& startRow(const std::string& which) {
        dm->Tbl_WoningInkomsten.cancel();
        dm->Tbl_Woningalg.cancel();
        // PERC_GERECHT belongs to the dwelling table; the other four percentages are columns of
        // Tbl_Woningalg and are looked up by name.
        if (which == "PERC_GERECHT") {
            dm->Tbl_WoningInkomsten.append();
            return *dm->Tbl_WoningInkomstenPERC_GERECHT;
        }
        dm->Tbl_Woningalg.edit();  // no row yet: starts the client's row
        return dm->Tbl_Woningalg.fieldByName(which);
    }
};

// For each pair of field and value, a fresh row first gets the accepted value 7 and then the value
// under test. The fresh row also keeps the limit on the two shares' sum out of play, since the
// other share holds nothing yet.
TEST_P(PercentageRuleTest, EveryPercentageFieldReadsAsAWholeNumberHalvesToEvenAgainst100) {
    struct Case {
        const char* field;
        const char* message;
    };
    const Case fields[] = {
        {"PERC_GERECHT", GerechtMessage}, {"AANDEEL_EW_OUD", EwMessage},      {"AANDEEL_EW_NIEUW", EwMessage},
        {"AANDEELBELPL", BelplMessage},   {"AANDEELPARTNER", PartnerMessage},
    };
    struct Value {
        double percentage;
        bool accepted;
    };
    // Rounding comes before the comparison: 100.5 becomes 100 and passes, 100.6 becomes 101 and is
    // refused, 101.5 becomes 102. Rounding halves up would refuse 100.5. There is no lower limit,
    // so -250 passes; 1e12, too large for a 32-bit integer, must still give the ordinary refusal.
    const Value values[] = {{100, true},   {101, false}, {100.4, true}, {100.5, true}, {100.6, false},
                            {99.75, true}, {-250, true}, {1e12, false}, {101.5, false}};
    openForClient();
    for (const Case& c : fields) {
        for (const Value& v : values) {
            Field& field = startRow(c.field);
            // 7 differs from each value in the table, so finding it afterwards shows that the
            // refused one was not stored.
            field.setCurrency(Currency::fromWhole(7));
            const std::string name = std::string(c.field) + " := " + std::to_string(v.percentage);
            auto refused = refusal([&] { field.setCurrency(Currency::fromDouble(v.percentage)); });
            if (v.accepted) {
                EXPECT_EQ(refused, std::nullopt) << name;
                // 100.4 must come back as 100.4, not 100: the rounded number serves the check
                // only.
                EXPECT_EQ(field.asCurrency(), Currency::fromDouble(v.percentage)) << name << ": stored with decimals";
            } else {
                EXPECT_EQ(refused, std::optional<std::string>(c.message)) << name;
                EXPECT_EQ(field.asCurrency(), Currency::fromWhole(7)) << name << ": old value kept";
                EXPECT_TRUE(field.dataset().isEditing()) << name << ": record stays in edit";
            }
        }
    }
}

TEST_P(PercentageRuleTest, ClearingAPercentageReadsAsZeroAndPasses) {
    openForClient();
    for (const char* name : {"PERC_GERECHT", "AANDEEL_EW_OUD", "AANDEEL_EW_NIEUW", "AANDEELBELPL", "AANDEELPARTNER"}) {
        Field& field = startRow(name);
        // 40 makes the clear a real change; isNull afterwards tells an emptied field from one that
        // holds zero.
        field.setCurrency(Currency::fromWhole(40));
        EXPECT_EQ(refusal([&] { field.clear(); }), std::nullopt) << name;
        EXPECT_TRUE(field.isNull()) << name;
    }
}

// Each share is checked against what the other field holds at that moment, so the order of
// entry decides which change passes.
TEST_P(DataModuleTest, SharesTogetherAtMost100AgainstTheValueTheOtherFieldHolds) {
    struct Step {
        const char* field;
        std::optional<double> value;  // nullopt clears
        const char* refusedWith;      // nullptr: accepted
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Beside 60, a share of 40 makes 100 and passes, while 41 makes 101. The fractions 60.4 and
    // 40.4 add up to 100.8 but count as 60 + 40 = 100. A cleared share counts as 0 beside the
    // partner's 50, after which 51 makes 101. With 101 beside 50 both rules are broken, and the
    // field's own message must win.
    const Case cases[] = {
        {"partner 40 after declarant 60", {{"AANDEELBELPL", 60, nullptr}, {"AANDEELPARTNER", 40, nullptr}}},
        {"partner 41 after declarant 60", {{"AANDEELBELPL", 60, nullptr}, {"AANDEELPARTNER", 41, SumMessage}}},
        {"declarant 60 after partner 50", {{"AANDEELPARTNER", 50, nullptr}, {"AANDEELBELPL", 60, SumMessage}}},
        {"lowering first lets the other rise",
         {{"AANDEELBELPL", 60, nullptr}, {"AANDEELBELPL", 30, nullptr}, {"AANDEELPARTNER", 70, nullptr}}},
        {"fractions are compared as whole numbers",
         {{"AANDEELBELPL", 60.4, nullptr}, {"AANDEELPARTNER", 40.4, nullptr}}},
        {"cleared share passes, the sum still counts the other",
         {{"AANDEELPARTNER", 50, nullptr}, {"AANDEELBELPL", std::nullopt, nullptr}, {"AANDEELBELPL", 51, SumMessage}}},
        {"own limit comes before the sum", {{"AANDEELPARTNER", 50, nullptr}, {"AANDEELBELPL", 101, BelplMessage}}},
    };
    openForClient();
    for (const Case& c : cases) {
        // The steps of one case build on each other in one row; cancelling here keeps the shares
        // of the previous case out of the sum.
        dm->Tbl_Woningalg.cancel();
        dm->Tbl_Woningalg.edit();
        for (const Step& step : c.steps) {
            Field& field = dm->Tbl_Woningalg.fieldByName(step.field);
            // Taken before the assignment, so that a refused step can be shown to leave the field
            // as it was, also when nothing had been entered yet, as for the partner's 41.
            const engine::Value before = field.value();
            auto refused = refusal([&] {
                if (step.value)
                    field.setCurrency(Currency::fromDouble(*step.value));
                else
                    field.clear();
            });
            if (step.refusedWith) {
                EXPECT_EQ(refused, std::optional<std::string>(step.refusedWith)) << c.name << ", " << step.field;
                EXPECT_EQ(field.value(), before) << c.name << ", " << step.field;
            } else {
                EXPECT_EQ(refused, std::nullopt) << c.name << ", " << step.field;
            }
        }
    }
}

TEST_P(DataModuleTest, DwellingDatesMustLieInTheFiscalYear) {
    struct Case {
        const char* name;
        std::optional<Date> date;  // nullopt clears a filled date
        bool accepted;
    };
    // Both ends of the year count as inside it. The full year is compared: year 13 is refused
    // although it ends in the digits the message names. An emptied date is refused too, unlike an
    // emptied percentage.
    const Case cases[] = {
        {"01-01-2012", Date::fromYmd(2012, 1, 1), false}, {"31-12-2013", Date::fromYmd(2013, 12, 31), true},
        {"01-01-2013", Date::fromYmd(2013, 1, 1), true},  {"01-01-2014", Date::fromYmd(2014, 1, 1), false},
        {"01-01-0013", Date::fromYmd(13, 1, 1), false},   {"cleared", std::nullopt, false},
    };
    openForClient();
    for (Field* field : {dm->Tbl_WoningInkomstenVAN, dm->Tbl_WoningInkomstenTOT}) {
        for (const Case& c : cases) {
            dm->Tbl_WoningInkomsten.cancel();
            dm->Tbl_WoningInkomsten.append();
            // A valid date goes in first, so that the "cleared" case has something to clear and
            // each refusal has an old value to keep.
            const Date filled = Date::fromYmd(2013, 6, 1);
            field->setDate(filled);
            auto refused = refusal([&] {
                if (c.date)
                    field->setDate(*c.date);
                else
                    field->clear();
            });
            const std::string name = field->name() + " " + c.name;
            if (c.accepted) {
                EXPECT_EQ(refused, std::nullopt) << name;
                // The dereference relies on each accepted case carrying a date; an accepted clear
                // would need a different check.
                EXPECT_EQ(field->asDate(), *c.date) << name;
            } else {
                EXPECT_EQ(refused, std::optional<std::string>(YearMessage)) << name;
                EXPECT_EQ(field->asDate(), filled) << name;
                EXPECT_TRUE(dm->Tbl_WoningInkomsten.isEditing()) << name;
            }
        }
    }
}

// Typed as the date mask lets the user type it: two-digit years.
TEST_P(DataModuleTest, TypedTwoDigitYearOutsideTheFiscalYearIsRefused) {
    openForClient();
    dm->Tbl_WoningInkomsten.append();
    // The text is read as day, month, year: "01-01-12" becomes 1 January 2012 and meets the same
    // rule as a date assigned directly.
    EXPECT_EQ(refusal([&] { dm->Tbl_WoningInkomstenVAN->setText("01-01-12"); }),
              std::optional<std::string>(YearMessage));
    EXPECT_TRUE(dm->Tbl_WoningInkomstenVAN->isNull());
    EXPECT_EQ(refusal([&] { dm->Tbl_WoningInkomstenTOT->setText("31-12-13"); }), std::nullopt);
    EXPECT_EQ(dm->Tbl_WoningInkomstenTOT->asDate(), Date::fromYmd(2013, 12, 31));
}

TEST_P(DataModuleTest, MonumentReminderEachTimeCategoryTwoIsStored) {
    const std::string reminder = "Vergeet niet eventueel de PGA :\n\rAftrek monumenten woning in te vullen !\n\r";
    struct Case {
        double category;
        int reminders;
    };
    // Read as a whole number, halves to even: 1.5 and 2.5 are both 2.
    const Case cases[] = {{2, 1}, {1, 0}, {3, 0}, {2.4, 1}, {1.5, 1}, {2.5, 1}, {2.6, 0}};
    openForClient();
    for (const Case& c : cases) {
        dm->Tbl_WoningInkomsten.cancel();
        // Emptied after the cancel and before the append, so that the counts below cover this case
        // alone.
        dialogs.clear();
        notes.events.clear();
        dm->Tbl_WoningInkomsten.append();
        EXPECT_EQ(refusal([&] { dm->Tbl_WoningInkomstenCAT->setValue(engine::Value(c.category)); }), std::nullopt);
        EXPECT_DOUBLE_EQ(dm->Tbl_WoningInkomstenCAT->asFloat(), c.category);
        // Handed to the window to show once the assignment is done, never shown from inside it.
        EXPECT_TRUE(dialogs.messages.empty()) << "category " << c.category;
        const auto reminders = notes.of(RecordingNotifications::Kind::Reminder);
        // ASSERT rather than EXPECT: a wrong count must end the test before reminders[0] is read
        // from a list that may be empty.
        ASSERT_EQ(reminders.size(), static_cast<size_t>(c.reminders)) << "category " << c.category;
        if (c.reminders) EXPECT_EQ(reminders[0].text, reminder);
    }
}

// The first assignment gives one reminder and writing 2 over the posted 2 gives another; the notes
// are not cleared in between, so the total is 2. Skipping assignments that change nothing would
// leave it at 1.
TEST_P(DataModuleTest, MonumentReminderAlsoWhenTheRowHeldTwoAlready) {
    openForClient();
    dm->Tbl_WoningInkomsten.append();
    dm->Tbl_WoningInkomstenCAT->setInteger(2);
    dm->Tbl_WoningInkomsten.post();
    dm->Tbl_WoningInkomsten.edit();
    dm->Tbl_WoningInkomstenCAT->setInteger(2);
    EXPECT_EQ(notes.of(RecordingNotifications::Kind::Reminder).size(), 2u);
}

WONING_ON_BOTH_BACKENDS(PercentageRuleTest);

}  // namespace
}  // namespace woning::testing
