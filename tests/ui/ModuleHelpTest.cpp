// The module's own help where the suite's help file is missing: F1 and the Help menu open it at the
// section of the page the user is on, every field and column of a page is explained in its
// section, and the figures of its examples are the ones the module's own calculations give.
#include "WindowFixture.h"
#include "calc/BorrowingRule.h"
#include "calc/NotionalRentalValue.h"
#include "calc/OverviewFigures.h"
#include "engine/Date.h"
#include "ui/DataEdit.h"
#include "ui/Label.h"
#include "ui/ModuleHelpWindow.h"
#include "ui/Resources.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <map>
#include <ostream>

namespace woning::engine {
// Stands in Currency's own namespace because GoogleTest finds PrintTo by argument-dependent
// lookup. A failed comparison then shows the amount as text instead of the object's raw bytes.
inline void PrintTo(const Currency& amount, std::ostream* out) { *out << amount.toString(); }
}  // namespace woning::engine

namespace woning::testing {
namespace {

using engine::Currency;

// Indexed by page number, so the order must follow the tabs of the page control. The order also
// sets where a section stops: the text of page 1 runs from the second anchor up to the third.
const char* const pageAnchors[] = {"ew-forfait", "rente-kosten", "aandeel", "bijleenregeling", "overzicht"};

// The first block of the document that carries the anchor, or an invalid block.
QTextBlock anchorBlock(const QTextDocument& document, const QString& anchor) {
    // Qt keeps anchor names in the character format of text fragments, not on the block, so every
    // fragment is looked at. The first match in document order wins when an anchor occurs twice.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(anchor)) return block;
        }
    }
    return {};
}

// The plain text from the anchor's block up to the next anchor, blanks run together.
QString sectionText(const QTextDocument& document, const QString& anchor, const QString& next) {
    // A missing start anchor gives an invalid block, so the loop never runs and the result is
    // empty, which the callers' checks catch. An empty or unknown end anchor lets the section run
    // to the end of the document.
    const QTextBlock first = anchorBlock(document, anchor);
    const QTextBlock end = next.isEmpty() ? QTextBlock() : anchorBlock(document, next);
    QString text;
    for (QTextBlock block = first; block.isValid() && block != end; block = block.next())
        text += block.text() + QLatin1Char(' ');
    // The blank added after each block keeps the last word of one paragraph from joining the first
    // of the next. Running blanks together here is what makes a caption comparable, provided the
    // caption had the same treatment.
    return text.simplified();
}

QString helpSource() {
    // The path below lies in Qt's resource system, so the resources must be registered before the
    // file is opened. A failure gives an empty string, on which the tests built on this text fail.
    ui::loadWoningResources();
    QFile file(QStringLiteral(":/help/eigen-woning.html"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

class ModuleHelpTest : public WindowFixture {
protected:
    ModuleHelpTest() { platform.hostFolder = "/opt/zurv"; }

    // Null as long as there is no help window, so a test asserts on it before using it.
    // headingInView below relies on that check having been made.
    ui::ModuleHelpWindow* help() const { return window().helpWindow(); }

    // True when the section's heading lies within the part of the text the browser shows.
    bool headingInView(const QString& anchor) const {
        QTextBrowser* browser = help()->browser();
        const QTextBlock heading = anchorBlock(*browser->document(), anchor);
        if (!heading.isValid()) return false;
        // The block's rectangle is in document coordinates and the scroll bar's value is the
        // document height at the top of the viewport, so the two compare directly. The whole
        // heading must fit: scrolled to 500 in a viewport 400 high, a heading from 510 to 540
        // counts as in view and one from 880 to 910 does not.
        const QRectF box = browser->document()->documentLayout()->blockBoundingRect(heading);
        const int top = browser->verticalScrollBar()->value();
        return box.top() >= top && box.bottom() <= top + browser->viewport()->height();
    }

    // What a user reads on the page: the captions of its labels and the titles of its grids'
    // columns, as the window shows them (the year filled in).
    QStringList pageFields(int page) const {
        QWidget* sheet = pages().widget(page);
        QStringList fields;
        // Captions are simplified because the section text is too: one padded with trailing
        // blanks, as the caption of Label6 is, would otherwise never be found in it. Blank labels
        // are left out, as an empty text is contained in any section and would check nothing.
        for (const ui::Label* label : sheet->findChildren<ui::Label*>())
            if (!label->caption().trimmed().isEmpty()) fields << label->caption().simplified();
        for (const ui::DataGrid* grid : sheet->findChildren<ui::DataGrid*>())
            for (const auto& column : grid->gridModel().columns()) fields << column.title;
        return fields;
    }
};

// The help window is not closed between the cases, so from the second case on an open help has to
// move to another section. The last two also go backwards, from page 4 to 3 and from 3 to 0, by
// the menu.
TEST_F(ModuleHelpTest, F1AndTheHelpMenuOpenTheModulesHelpAtTheSectionOfThePage) {
    open();
    struct Case {
        int page;
        bool menu;
    } cases[] = {{0, false}, {1, false}, {2, false}, {3, false}, {4, false}, {3, true}, {0, true}};
    for (const Case& c : cases) {
        pages().setCurrentIndex(c.page);
        QCoreApplication::processEvents();
        // Back from the help window, as a user clicks the main window before pressing the key.
        window().activateWindow();
        // Activation comes from the window system some time after the request. Without the wait F1
        // could be sent while the help window is still the active one, and the case would not test
        // the main window's key.
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &window(); }));
        if (c.menu) {
            window().menuAction("Help1")->trigger();
        } else {
            key(Qt::Key_F1);
        }
        QCoreApplication::processEvents();
        const QString anchor = QString::fromLatin1(pageAnchors[c.page]);
        ASSERT_NE(help(), nullptr) << c.page;
        EXPECT_TRUE(help()->isVisible()) << c.page;
        EXPECT_EQ(help()->section(), anchor) << c.page;
        EXPECT_TRUE(headingInView(anchor)) << "page " << c.page << (c.menu ? " by the menu" : " by F1");
        EXPECT_EQ(page(), c.page) << "asking for help leaves the page as it was";
    }
    // Checked once after the loop, so it covers all seven requests: none of them asked the
    // platform for anything or put up a message.
    EXPECT_TRUE(platform.calls.empty()) << "no help file to open";
    EXPECT_TRUE(shown->dialogs.messages.empty());
}

// The help is read beside the work: it leaves the window active with the focus on the control
// that had it, and hides none of the input fields of the page it explains.
TEST_F(ModuleHelpTest, F1LeavesTheFocusWhereItWasAndTheHelpHidesNoFieldOfThePage) {
    open();
    // As wide as the screen, as the window opens by default: there is no room beside it.
    window().setClientSize(QGuiApplication::primaryScreen()->availableGeometry().width(), 540);
    QCoreApplication::processEvents();
    for (int page : {2, 3}) {
        clickTab(page);
        // Taken after the tab click and before F1, since the click itself may move the focus. The
        // pointer is compared afterwards, so the very same control must still have the focus.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << page;
        key(Qt::Key_F1);
        ASSERT_NE(help(), nullptr);
        // The help may take the activation for a moment when it opens, so the test waits for the
        // main window to be active before it looks at the focus, which is null while no window of
        // the application is active.
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &window(); })) << page;
        EXPECT_EQ(QApplication::focusWidget(), focused) << "page " << page << ": " << focusName().toStdString();
        // The frame includes the title bar and borders, which hide a field as much as the contents
        // do. It is in screen coordinates, so each edit's corner is mapped to the screen before
        // the two are compared.
        const QRect helpFrame = help()->frameGeometry();
        for (const ui::DataEdit* edit : pages().widget(page)->findChildren<ui::DataEdit*>()) {
            const QRect field(edit->mapToGlobal(QPoint(0, 0)), edit->size());
            EXPECT_FALSE(helpFrame.intersects(field)) << "page " << page << ": " << edit->objectName().toStdString();
        }
    }
}

TEST_F(ModuleHelpTest, EveryFieldAndColumnOfEachPageIsExplainedInItsSection) {
    open();
    const QString source = helpSource();
    ASSERT_FALSE(source.isEmpty());
    QTextDocument document;
    document.setHtml(source);
    for (int page = 0; page < 5; ++page) {
        // The last page has no next entry in pageAnchors, so its section ends at the anchor of the
        // keys section. Without an end there, a field explained only further on would count as
        // explained on page 4.
        const QString next = page < 4 ? QString::fromLatin1(pageAnchors[page + 1]) : QStringLiteral("toetsen");
        const QString text = sectionText(document, QString::fromLatin1(pageAnchors[page]), next);
        ASSERT_FALSE(text.isEmpty()) << "no section " << pageAnchors[page];
        const QStringList fields = pageFields(page);
        // Guards the loop below, which would pass without checking anything if no label or column
        // were found on the page.
        EXPECT_FALSE(fields.isEmpty()) << page;
        for (const QString& field : fields)
            EXPECT_TRUE(text.contains(field)) << "section " << pageAnchors[page] << " does not explain \""
                                              << field.toStdString() << "\"";
    }
}

// Needs no window, only the help text, hence no fixture. If the text or its anchor is missing, the
// section is empty and every name in the list fails.
TEST(ModuleHelpTextTest, TheKeysAndButtonsAreExplained) {
    QTextDocument document;
    document.setHtml(helpSource());
    const QString keys = sectionText(document, QStringLiteral("toetsen"), QStringLiteral("scherm"));
    for (const char* name : {"F1", "Insert", "F12", "Tab", "Shift+Tab", "Enter", "Page Down", "Page Up", "Pijl omhoog",
                             "Escape", "Ctrl+Delete", "Prullenbak", "Euroteken", "Rekenmachine"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(name))) << name;
}

// The figures the help text marks as an example's (data-vb="example.name"), by example and name.
std::map<std::string, std::map<std::string, QString>> exampleFigures(const QString& html) {
    std::map<std::string, std::map<std::string, QString>> examples;
    // The groups are the example, the name and the text up to the next tag; other attributes after
    // the mark are skipped. A mark of forfait.WOZ around 400.000 is stored under "forfait" and
    // "WOZ" as "400.000". The raw string needs its own delimiter because the pattern itself
    // contains a closing parenthesis followed by a quote.
    static const QRegularExpression marked(QStringLiteral(R"re(data-vb="(\w+)\.(\w+)"[^>]*>([^<]*)<)re"));
    for (auto it = marked.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        examples[m.captured(1).toStdString()][m.captured(2).toStdString()] = m.captured(3).trimmed();
    }
    return examples;
}

// "1.040.000", "-7.851", "0,20" as the help writes amounts and percentages.
Currency dutchAmount(const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char('.'));
    // The sign is taken off first and put back on the total. Left in place, "-0,20" would lose it,
    // as its whole part reads as zero, and in "-7,50" the fraction would be added in the wrong
    // direction.
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative) plain.remove(0, 1);
    const QStringList parts = plain.split(QLatin1Char(','));
    bool ok = !parts.isEmpty() && parts.size() <= 2;
    std::int64_t ticks = ok ? parts[0].toLongLong(&ok) * Currency::Scale : 0;
    // The fraction is padded to four digits to count in raw units: "0,20" becomes "2000", so 2000
    // ticks, where a plain 20 would mean 0,0020. This holds as long as Currency::Scale is 10000.
    // Digits after the fourth are dropped.
    if (ok && parts.size() == 2) ticks += parts[1].leftJustified(4, QLatin1Char('0')).left(4).toLongLong(&ok);
    EXPECT_TRUE(ok) << "not an amount: " << text.toStdString();
    return Currency::fromRaw(negative ? -ticks : ticks);
}

class ExampleFigures : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so each one reads the help afresh. The
    // marks are read from the HTML source, since they are attributes and not part of the visible
    // text.
    ExampleFigures() : examples(exampleFigures(helpSource())) {}

    Currency figure(const std::string& example, const std::string& name) {
        const auto& figures = examples[example];
        const auto it = figures.find(name);
        // A missing figure fails the test by name but returns zero instead of stopping, so one run
        // reports every missing figure. An unknown example ends here too, as the lookup above
        // creates an empty map for it.
        if (it == figures.end()) {
            ADD_FAILURE() << "the help has no figure " << example << "." << name;
            return Currency();
        }
        return dutchAmount(it->second);
    }
    engine::Date date(const std::string& example, const std::string& name) {
        const QString text = examples[example][name];
        // Takes the text by position as day, month and year with one separator between them:
        // "01-07-2013" gives 2013, 7 and 1.
        return engine::Date::fromYmd(text.mid(6, 4).toInt(), text.mid(3, 2).toInt(), text.left(2).toInt());
    }

    std::map<std::string, std::map<std::string, QString>> examples;
};

TEST_F(ExampleFigures, TheNotionalRentalValueBandsAreTheModulesOwn) {
    // Each band's percentage holds from its first to its last value, and the value before a band
    // belongs to the band below it.
    EXPECT_EQ(calc::forfaitBracketAmount(figure("schijf0", "tot").truncated()), Currency());
    for (const char* band : {"schijf1", "schijf2", "schijf3", "schijf4"}) {
        const Currency pct = figure(band, "pct");
        for (const char* edge : {"van", "tot"}) {
            const std::int64_t woz = figure(band, edge).truncated();
            // The result is cut to whole units, not rounded: 60.001 at 0,35 per cent is 210,0035
            // and counts as 210. Both edges are tried because a limit that is off by one shows
            // only there.
            const Currency expected = Currency::fromWhole((Currency::fromWhole(woz) * pct / Currency::fromWhole(100)).truncated());
            EXPECT_EQ(calc::forfaitBracketAmount(woz), expected) << band << " " << edge << " " << woz;
        }
    }
    const std::int64_t top = figure("schijf5", "van").truncated();
    // The two bands must join without a gap or overlap, and the excess below is counted from the
    // last value of the fourth band, which is top - 1.
    EXPECT_EQ(figure("schijf4", "tot").truncated() + 1, top);
    const Currency base = figure("schijf5", "basis");
    const Currency pct = figure("schijf5", "pct");
    for (std::int64_t woz : {top, top + 459'999, top + 100'000'000}) {
        // The first value of the band already has an excess of 1, and top + 459'999 makes it
        // exactly 460.000. The base and the excess are added before the cut to whole units, so a
        // fraction in either still counts towards the sum.
        const Currency excess = Currency::fromWhole(woz - (top - 1)) * pct / Currency::fromWhole(100);
        EXPECT_EQ(calc::forfaitBracketAmount(woz), Currency::fromWhole((base + excess).truncated())) << woz;
    }
}

TEST_F(ExampleFigures, TheDwellingExampleIsWhatTheModuleComputes) {
    const Currency woz = figure("forfait", "WOZ");
    const engine::Date van = date("forfait", "VAN");
    const engine::Date tot = date("forfait", "TOT");
    // The yearly amount and the number of days are checked before the final figure, so a failure
    // shows which step of the example differs.
    EXPECT_EQ(calc::forfaitBracketAmount(woz.truncated()), figure("forfait", "jaarbedrag"));
    EXPECT_EQ(calc::daysInPeriod(van, tot), figure("forfait", "dagen").truncated());
    EXPECT_EQ(calc::notionalRentalValue(woz, figure("forfait", "PERC_GERECHT"), van, tot, 2013),
              figure("forfait", "FORFAIT"));
}

TEST_F(ExampleFigures, TheBorrowingRuleExampleIsWhatTheModuleComputesStepByStep) {
    const std::string b = "bijleen";
    // Every input comes from the help under the same name as its field, so an edit to the
    // example's inputs there calls for new outcomes in the text, not for a change here.
    calc::BorrowingInputs in;
    in.OPBRENGST_EW_OUD = figure(b, "OPBRENGST_EW_OUD");
    in.VERKOOPKOSTEN_EW_OUD = figure(b, "VERKOOPKOSTEN_EW_OUD");
    in.EW_SCHULD_OUD = figure(b, "EW_SCHULD_OUD");
    in.AANDEEL_EW_OUD = figure(b, "AANDEEL_EW_OUD");
    in.EWR_VERLEDEN = figure(b, "EWR_VERLEDEN");
    in.AANKOOPPRIJS_EW_NIEUW = figure(b, "AANKOOPPRIJS_EW_NIEUW");
    in.AANKOOPKOSTEN_EW_NIEUW = figure(b, "AANKOOPKOSTEN_EW_NIEUW");
    in.EW_SCHULD_NIEUW = figure(b, "EW_SCHULD_NIEUW");
    in.KOSTEN_VERB_EW_NIEUW = figure(b, "KOSTEN_VERB_EW_NIEUW");
    in.SCHULD_VERB_EW_NIEUW = figure(b, "SCHULD_VERB_EW_NIEUW");
    in.AFLOS_EW_SCHULD_NIEUW = figure(b, "AFLOS_EW_SCHULD_NIEUW");
    in.AANDEEL_EW_NIEUW = figure(b, "AANDEEL_EW_NIEUW");
    const calc::BorrowingFigures out = calc::borrowingRule(in);
    // The intermediate figures come before the three outcomes, so the first mismatch reported is
    // the nearest to its cause.
    const std::pair<const char*, Currency> steps[] = {
        {"S", out.surplus},
        {"OV", out.ownersSurplus},
        {"K", out.acquisition},
        {"D", out.newDebt},
        {"X", out.financed},
        {"E", out.paidOwnMoney},
        {"R", out.reserve},
        {"Z", out.roomInBox1},
        {"BOX1_SCHULD", out.BOX1_SCHULD},
        {"BOX3_SCHULD", out.BOX3_SCHULD},
        {"EW_RESERVE_EINDJAAR", out.EW_RESERVE_EINDJAAR},
    };
    for (const auto& [name, computed] : steps) EXPECT_EQ(figure(b, name), computed) << name;
}

TEST_F(ExampleFigures, TheSplitExamplesAreWhatTheOverviewComputes) {
    // Both examples must mark the same set of names, as one loop body reads them all. The inputs
    // are built anew for each example, so nothing carries over from the first to the second.
    for (const std::string example : {"verdeling1", "verdeling2"}) {
        calc::OverviewInputs in;
        in.WONINGFF_CAT1 = figure(example, "WONINGFF_CAT1");
        in.WONINGFF_CAT2 = figure(example, "WONINGFF_CAT2");
        in.KAPITAALVERZ = figure(example, "KAPITAALVERZ");
        in.VERHUUR = figure(example, "VERHUUR");
        in.WONINGKOSTEN_CAT1 = figure(example, "WONINGKOSTEN_CAT1");
        in.WONINGKOSTEN_CAT2 = figure(example, "WONINGKOSTEN_CAT2");
        in.AANDEELBELPL = figure(example, "AANDEELBELPL");
        in.AANDEELPARTNER = figure(example, "AANDEELPARTNER");
        const calc::OverviewFigures out = calc::overviewFigures(in);
        const std::pair<const char*, Currency> results[] = {
            {"CALC_EINDTOTAAL", out.CALC_EINDTOTAAL},
            {"CALC_AANDEELBELPL", out.CALC_AANDEELBELPL},
            {"CALC_AANDEELPARTNER", out.CALC_AANDEELPARTNER},
            {"CALC_AFTREK_EWSCHULD_BPL", out.CALC_AFTREK_EWSCHULD_BPL},
            {"CALC_AFTREK_EWSCHULD_PAR", out.CALC_AFTREK_EWSCHULD_PAR},
        };
        for (const auto& [name, computed] : results) EXPECT_EQ(figure(example, name), computed) << example << " " << name;
    }
}

}  // namespace
}  // namespace woning::testing
