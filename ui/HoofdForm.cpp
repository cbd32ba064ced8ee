/*
 * Describes the main window as constant data: small functions build the repeated kinds of control
 * row, and one table lists the controls with their place, looks and data binding. Further tables
 * add the grid columns, title fonts, status panels and menu, and refer to controls by name, so a
 * renamed control must be renamed in each table that mentions it. Bounds count from the parent's
 * top left corner, at design size. The tables meet in one Form object, which hoofdForm() hands
 * out. Nothing here creates a widget; the layout pass of TFrm_Hoofd later corrects several of
 * these sizes, so a number here is often a starting value.
 */
#include "ui/HoofdForm.h"

#include <Qt>

namespace woning::ui {

namespace {

using namespace form;

constexpr const char* msSansSerif = "MS Sans Serif";
// The second value is the height in pixels and the third is bold. The window's own font is the
// only one here that is not bold; PageControl1 sets pageFont, and the edits built by input() name
// no font so that they take that one.
constexpr Font windowFont{msSansSerif, 11, false, clWindowText};
constexpr Font pageFont{msSansSerif, 11, true, clWindowText};
constexpr Font whiteBold{msSansSerif, 11, true, clWhite};
constexpr Font yellowBold{msSansSerif, 11, true, clYellow};
constexpr Font statusFont{msSansSerif, 11, true, clBtnText};
// Courier New gives every digit the same width, so amounts of equal length line up in the
// overview. The size is 15 against 11 for the labels beside them.
constexpr Font amountWhite{"Courier New", 15, true, clWhite};
// Yellow marks the two subtotals, CALC_SUB1 and CALC_SUB2, whose labels use yellowBold to match.
// The closing CALC_EINDTOTAAL stays white, so a new subtotal needs both yellow fonts, one for its
// label and one for its amount.
constexpr Font amountYellow{"Courier New", 15, true, clYellow};
constexpr Font titleFont{msSansSerif, 12, true, clWhite};

// The background of the panels on pages 2 and 3, of both explanation memos and of the left
// overview block. The text on it is white or yellow, so a pale value here would make labels and
// amounts unreadable.
constexpr Colour blueBlock = 0x006A9D;
constexpr Colour lightBlueBlock = 0x0080C0;
constexpr Bevels loweredSpace{Bevel::Lowered, Bevel::Space, 1};
constexpr Bevels loweredSpace2{Bevel::Lowered, Bevel::Space, 2};
constexpr Bevels raised{Bevel::Raised, Bevel::None, 1};
// Given only to controls of kind SumLineEdit. The black holds until the amount first changes:
// DBLineEdit1Change then sets the line colour to white, so a new colour here shows only before
// that moment.
constexpr SumLine overviewSumLine{5, "+", 14, 22, clBlack, 0};

// A label of the pages 2 and 3 (left 16, height 13, white bold).
constexpr Control label(const char* name, const char* parent, int top, int width, const char* caption) {
    // Designated initialisers must follow the order in which Control declares its members, or the
    // row does not compile. Members left out take their defaults, so a label gets no data source
    // and no tab stop from here.
    return {.kind = Kind::Label,
            .name = name,
            .parent = parent,
            .bounds = {16, top, width, 13},
            .caption = caption,
            .font = whiteBold};
}

// An input edit of the pages 2 and 3, bound to Woningalg, in the page's bold font on the window colour.
constexpr Control input(const char* name, const char* parent, int top, int width, const char* field, int tabOrder) {
    // All edits start at 488, which leaves room for the widest label: Label29 runs from 16 to 16 +
    // 453 = 469. The caller passes a top slightly above the label's, 8 pixels on page 2 and 6 on
    // page 3, so that the 13 pixel text sits about halfway down the 21 pixel edit. Tab orders
    // count from 0 within each panel; on page 2 the country combo takes number 3 between two of
    // these edits, so inserting an edit means renumbering those after it.
    return {.kind = Kind::DataEdit,
            .name = name,
            .parent = parent,
            .bounds = {488, top, width, 21},
            .color = clWindow,
            .tabOrder = tabOrder,
            .tabStop = true,
            .dataSource = "DtSrc_Woningalg",
            .dataField = field};
}

// A label of an overview block.
constexpr Control overviewLabel(const char* name, const char* parent, int left, int top, int width, const char* caption,
                                const Font& font) {
    // The height of 13 is not what the user ends up with. fitLabelHeights makes every label lower
    // than 21 pixels 18 high and one of 21 to 35 pixels 35 high, so an unscaled 13 becomes 18 and
    // a label scaled to 26 becomes 35. Rows must be spaced with that in mind.
    return {.kind = Kind::Label,
            .name = name,
            .parent = parent,
            .bounds = {left, top, width, 13},
            .caption = caption,
            .font = font};
}

// A borderless amount of an overview block, on the block's background.
constexpr Control amount(Kind kind, const char* name, const char* parent, int left, int top, const char* source,
                         const char* field, const Font& font, int tabOrder) {
    // Unlike input(), the data source is a parameter, because the overview mixes calculated totals
    // from DtSrc_Totalen with fields of DtSrc_Woningalg. KAPITAALVERZ and VERHUUR are the same
    // fields that DBEdit4 and DBEdit5 edit on page 2. Only a SumLineEdit receives the sum line;
    // another kind gets an empty one. The tab order is not simply top to bottom: in the left block
    // the two SumLineEdits carry 7 and 8 and so come after the end total, which has 6.
    return {.kind = kind,
            .name = name,
            .parent = parent,
            .bounds = {left, top, 100, 21},
            .font = font,
            .tabOrder = tabOrder,
            .tabStop = true,
            .dataSource = source,
            .dataField = field,
            .borderless = true,
            .sumLine = kind == Kind::SumLineEdit ? overviewSumLine : SumLine{}};
}

// A page is 354 pixels high at design size, so the bar of 21 starts at 354 - 21 = 333.
// Panel_Diversen is 333 high for the same reason, while the panel of page 3, which has no bar,
// takes the full 354.
constexpr Control statusBar(const char* name, const char* page) {
    return {.kind = Kind::StatusBar,
            .name = name,
            .parent = page,
            .bounds = {0, 333, 626, 21},
            .dock = Dock::Bottom,
            .font = statusFont,
            .color = clBtnFace};
}

// The parent is the status bar and not the page, so the bounds count from the bar's corner and
// must stay within its 21 pixels: the bar on the overview runs from 6 to 18. Progress is counted
// to 100.
constexpr Control progressBar(const char* name, const char* statusBar, Rect bounds) {
    return {.kind = Kind::ProgressBar, .name = name, .parent = statusBar, .bounds = bounds, .maximum = 100};
}

// Each page name is written once and used both for the tab sheet and as the parent of its
// controls, so the two cannot drift apart. The spelling differs between pages and has to stay as
// it is. The layout pass sets the tab width to a sixth of the frame width less a margin: with a
// factor of 1 and a frame of 634 that is (634 - 12) / 6 = 103, so five tabs take 515 and a seventh
// page would no longer fit.
constexpr const char* page0 = "TabSheet_Inkomsten";
constexpr const char* page1 = "Tabsheet_Aftrekposten";
constexpr const char* page2 = "TbSht_Diversen";
constexpr const char* page3 = "TabSheetWoningBijleenregeling";
constexpr const char* page4 = "TabSheet_Overzicht";

constexpr const char* diversen = "Panel_Diversen";
constexpr const char* bijleen = "Panel1";
// layoutOverviewBlocks looks up both overview panels and Panel2 by these literal names, so they
// must change there too. It also replaces their heights of 329 and 293 with one value, the page
// less the strip and the status bar: at design size 354 - 21 - 21 = 312. From top 20 the blocks
// then end at 332, just above the status bar at 333.
constexpr const char* overzicht1 = "Panel_Overzicht1";
constexpr const char* overzicht2 = "Panel_Overzicht2";

// Parents come before their children; within a parent the order is the creation order, which
// docking follows (bottom status bars before the client panels they leave room for).
constexpr Control controls[] = {
    {.kind = Kind::ToolBar, .name = "ToolBar", .bounds = {0, 0, 634, 43}, .dock = Dock::Top, .color = 0xA8A8A8},
    {.kind = Kind::SpeedButton,
     .name = "SpeedButton3",
     .parent = "ToolBar",
     .bounds = {0, 0, 39, 39},
     .font = {msSansSerif, 24, true, clWindowText},
     .picture = Picture::EuroSign,
     .opaque = true},
    {.kind = Kind::SpeedButton,
     .name = "SpeedButton1",
     .parent = "ToolBar",
     .bounds = {39, 0, 40, 39},
     .picture = Picture::WasteBin},
    {.kind = Kind::SpeedButton,
     .name = "SpeedButton2",
     .parent = "ToolBar",
     .bounds = {79, 0, 40, 39},
     .picture = Picture::Calculator},
    {.kind = Kind::PageControl,
     .name = "PageControl1",
     .bounds = {0, 43, 634, 382},
     .dock = Dock::Client,
     .font = pageFont},

    // Page 0, "EW forfait".
    {.kind = Kind::TabSheet, .name = page0, .parent = "PageControl1", .caption = "EW forfait"},
    statusBar("StatusBar_Inkomsten", page0),
    progressBar("ProgressBar_Inkomsten", "StatusBar_Inkomsten", {376, 8, 150, 8}),
    {.kind = Kind::DataGrid,
     .name = "DBGrid_Inkomsten",
     .parent = page0,
     .bounds = {0, 0, 623, 209},
     .font = pageFont,
     .color = clWindow,
     .tabOrder = 0,
     .tabStop = true,
     .dataSource = "DtSrc_WoningInkomsten"},
    {.kind = Kind::Memo,
     .name = "Memo_Inkomsten",
     .parent = page0,
     .bounds = {0, 208, 625, 111},
     .caption = "Memo_Inkomsten",
     .font = whiteBold,
     .color = blueBlock,
     .tabOrder = 2},

    // Page 1, "Rente / Kosten".
    {.kind = Kind::TabSheet, .name = page1, .parent = "PageControl1", .caption = "Rente / Kosten"},
    statusBar("StatusBar_AftrekPosten", page1),
    progressBar("ProgressBar_Aftrekposten", "StatusBar_AftrekPosten", {352, 8, 150, 9}),
    {.kind = Kind::DataGrid,
     .name = "DBGrid_AftrekPosten",
     .parent = page1,
     .bounds = {0, 0, 623, 191},
     .font = pageFont,
     .color = clWindow,
     .tabOrder = 0,
     .tabStop = true,
     .dataSource = "DtSrc_Woningaftr"},
    {.kind = Kind::Memo,
     .name = "Memo_Aftrek",
     .parent = page1,
     .bounds = {0, 212, 625, 105},
     .caption = "Memo_Aftrek",
     .font = whiteBold,
     .color = blueBlock,
     .tabOrder = 2},

    // Page 2, "Aandeel in %".
    {.kind = Kind::TabSheet, .name = page2, .parent = "PageControl1", .caption = "Aandeel in %"},
    statusBar("StatusBar_Aandeel", page2),
    {.kind = Kind::Panel,
     .name = diversen,
     .parent = page2,
     .bounds = {0, 0, 626, 333},
     .dock = Dock::Client,
     .caption = "",
     .color = blueBlock,
     .tabOrder = 0,
     .bevels = loweredSpace},
    label("Label2", diversen, 16, 353, "Voordeel ( netto ) uit kapitaalverz., spaarrek., beleggingsr.     "),
    input("DBEdit4", diversen, 8, 121, "KAPITAALVERZ", 0),
    label("Label32", diversen, 42, 415,
          "Genoten vrijstelling bij uitkering kapitaalverz., spaarrek., beleggingsr.     "),
    input("DBEdit3", diversen, 34, 121, "GEBR_VRIJ_KAPVERZ", 1),
    label("Label5", diversen, 84, 170, "Inkomsten tijdelijk verhuur     "),
    input("DBEdit5", diversen, 76, 120, "VERHUUR", 2),
    label("Label6", diversen, 122, 239, "Landcode (alleen nodig indien C-biljet)     "),
    {.kind = Kind::DataLookupCombo,
     .name = "DBLookupComboBox1",
     .parent = diversen,
     .bounds = {488, 114, 120, 21},
     .color = clWindow,
     .tabOrder = 3,
     .tabStop = true,
     .dataSource = "DtSrc_Woningalg",
     .dataField = "LANDCODE",
     .listSource = "DtSrc_Landcodes",
     .listField = "LANDCODE"},
    label("LabelAandeelBPL", diversen, 192, 189, "Aandeel belastingplichtige in %   "),
    input("DBEdit2", diversen, 184, 121, "AANDEELBELPL", 4),
    label("Label9", diversen, 222, 138, "Aandeel partner in %     "),
    input("DBEdit1", diversen, 214, 120, "AANDEELPARTNER", 5),

    // Page 3, "Bijleenregeling": no status bar, the panel covers the page.
    {.kind = Kind::TabSheet, .name = page3, .parent = "PageControl1", .caption = "Bijleenregeling"},
    {.kind = Kind::Panel,
     .name = bijleen,
     .parent = page3,
     .bounds = {0, 0, 626, 354},
     .dock = Dock::Client,
     .caption = "",
     .color = blueBlock,
     .tabOrder = 0,
     .bevels = raised},
    label("Label4", bijleen, 16, 312, "Openstaande eigenwoningreserve(s) uit het verleden   "),
    input("DBEditBijleen_EWR_Verleden", bijleen, 10, 121, "EWR_VERLEDEN", 0),
    label("Label17", bijleen, 40, 239, "Verkoopprijs van de verkochte woning     "),
    input("DBEditBijleen_Opbrengst_EW_Oud", bijleen, 34, 121, "OPBRENGST_EW_OUD", 1),
    label("Label22", bijleen, 64, 254, "Verkoopkosten van de verkochte woning     "),
    input("DBEditBijleen_Verkoopkosten_EW_Oud", bijleen, 58, 121, "VERKOOPKOSTEN_EW_OUD", 2),
    label("Label23", bijleen, 88, 278, "Eigenwoningschuld van de verkochte woning     "),
    input("DBEditBijleen_EW_Schuld_Oud", bijleen, 82, 121, "EW_SCHULD_OUD", 3),
    label("Label24", bijleen, 112, 353, "Uw aandeel in de eigendom van de verkochte woning in %     "),
    input("DBEditBijleen_Aandeel_EW_Oud", bijleen, 106, 121, "AANDEEL_EW_OUD", 4),
    label("Label25", bijleen, 136, 225, "Aankoopprijs van de nieuwe woning     "),
    input("DBEditBijleen_Aankoopprijs_EW_Nieuw", bijleen, 130, 121, "AANKOOPPRIJS_EW_NIEUW", 5),
    label("Label26", bijleen, 160, 240, "Aankoopkosten van de nieuwe woning     "),
    input("DBEditBijleen_Aankoopkosten_EW_Nieuw", bijleen, 154, 121, "AANKOOPKOSTEN_EW_NIEUW", 6),
    label("Label28", bijleen, 184, 366, "Kst onderh., verb. en/of afk. erfpacht van de nieuwe woning     "),
    input("DBEditBijleen_Kosten_Verb_EW_Nieuw", bijleen, 178, 121, "KOSTEN_VERB_EW_NIEUW", 7),
    label("Label29", bijleen, 208, 453,
          "Schulden i.v.m. onderh., verb. en/of afkoop erfpacht van de nieuwe woning     "),
    input("DBEditBijleen_Schuld_Verb_EW_Nieuw", bijleen, 202, 121, "SCHULD_VERB_EW_NIEUW", 8),
    label("LabelBijleenAflossing", bijleen, 232, 395,
          "Aflossing in 20xx op de eigenwoningschuld van de nieuwe woning     "),
    input("DBEditBijleen_Aflos_Schuld_EW_Nieuw", bijleen, 226, 121, "AFLOS_EW_SCHULD_NIEUW", 9),
    label("LabelBijleenEWSchuldNieuw", bijleen, 256, 396,
          "Eigenwoningschuld van de nieuwe woning op 31 december <20xx>    "),
    input("DBEditBijleen_EW_Schuld_Nieuw", bijleen, 250, 121, "EW_SCHULD_NIEUW", 10),
    label("Label31", bijleen, 280, 336, "Uw aandeel in de eigendom van de nieuwe woning in %     "),
    input("DBEditBijleen_Aandeel_EW_Nieuw", bijleen, 274, 121, "AANDEEL_EW_NIEUW", 11),
    label("LabelBijleenEWReserveEind", bijleen, 304, 274, "Eigenwoningreserve op 31 december <20xx>     "),
    input("DBEditBijleen_EW_Reserve_Eindjaar", bijleen, 298, 121, "EW_RESERVE_EINDJAAR", 12),
    {.kind = Kind::Label,
     .name = "Label33",
     .parent = bijleen,
     .bounds = {16, 336, 86, 13},
     .caption = "Box 1 schuld   ",
     .font = whiteBold},
    {.kind = Kind::DataText,
     .name = "DBTextBijleenBox1_Schuld",
     .parent = bijleen,
     .bounds = {104, 336, 145, 17},
     .font = yellowBold,
     .dataSource = "DtSrc_Woningalg",
     .dataField = "BOX1_SCHULD"},
    {.kind = Kind::Label,
     .name = "Label34",
     .parent = bijleen,
     .bounds = {296, 336, 74, 13},
     .caption = "Box 3 schuld",
     .font = whiteBold},
    {.kind = Kind::DataText,
     .name = "DBTextBijleenBox3_Schuld",
     .parent = bijleen,
     .bounds = {384, 336, 169, 17},
     .font = yellowBold,
     .dataSource = "DtSrc_Woningalg",
     .dataField = "BOX3_SCHULD"},

    // Page 4, "Overzicht".
    {.kind = Kind::TabSheet, .name = page4, .parent = "PageControl1", .caption = "Overzicht"},
    statusBar("StatusBar_Overzicht", page4),
    progressBar("ProgressBar1", "StatusBar_Overzicht", {406, 6, 207, 12}),
    {.kind = Kind::Panel,
     .name = "Panel2",
     .parent = page4,
     .bounds = {-1, -2, 621, 21},
     .caption = "                                                                        ",
     .font = whiteBold,
     .color = clRed,
     .tabOrder = 3},
    overviewLabel("Label1", "Panel2", 7, 5, 89, "INFORMATIE   ", whiteBold),
    overviewLabel("Label3", "Panel2", 327, 5, 89, "INFORMATIE   ", whiteBold),
    {.kind = Kind::Panel,
     .name = overzicht1,
     .parent = page4,
     .bounds = {0, 20, 321, 329},
     .caption = "",
     .color = blueBlock,
     .tabOrder = 0,
     .bevels = loweredSpace2},
    overviewLabel("Label7", overzicht1, 9, 14, 137, "Eigen woning Forfait     ", whiteBold),
    amount(Kind::DataEdit, "DBEdit20", overzicht1, 190, 13, "DtSrc_Totalen", "WONINGFF_CAT1", amountWhite, 0),
    overviewLabel("Label10", overzicht1, 9, 41, 137, "Monumenten woning     ", whiteBold),
    amount(Kind::DataEdit, "DBEdit21", overzicht1, 190, 39, "DtSrc_Totalen", "WONINGFF_CAT2", amountWhite, 1),
    overviewLabel("Label11", overzicht1, 9, 69, 141, "Belast deel kap.verz.     ", whiteBold),
    amount(Kind::DataEdit, "DBEdit10", overzicht1, 190, 68, "DtSrc_Woningalg", "KAPITAALVERZ", amountWhite, 2),
    overviewLabel("Label12", overzicht1, 9, 97, 112, "Tijdelijk verhuur     ", whiteBold),
    amount(Kind::SumLineEdit, "DBLineEdit1", overzicht1, 190, 96, "DtSrc_Woningalg", "VERHUUR", amountWhite, 7),
    overviewLabel("Label20", overzicht1, 9, 130, 105, "Sub Inkomsten     ", yellowBold),
    amount(Kind::DataEdit, "DBEdit6", overzicht1, 190, 127, "DtSrc_Totalen", "CALC_SUB1", amountYellow, 4),
    overviewLabel("Label13", overzicht1, 9, 172, 175, "Rente / kosten geldleningen   ", whiteBold),
    amount(Kind::DataEdit, "DBEdit12", overzicht1, 190, 170, "DtSrc_Totalen", "WONINGKOSTEN_CAT1", amountWhite, 3),
    overviewLabel("Label14", overzicht1, 9, 194, 185, "Erfpacht / opstal / beklemming  ", whiteBold),
    amount(Kind::SumLineEdit, "DBLineEdit2", overzicht1, 190, 194, "DtSrc_Totalen", "WONINGKOSTEN_CAT2", amountWhite,
           8),
    overviewLabel("Label21", overzicht1, 9, 243, 86, "Sub Kosten     ", yellowBold),
    amount(Kind::DataEdit, "DBEdit7", overzicht1, 190, 242, "DtSrc_Totalen", "CALC_SUB2", amountYellow, 5),
    overviewLabel("Label16", overzicht1, 9, 268, 129, "Opbrengst - kosten     ", whiteBold),
    amount(Kind::DataEdit, "DBEdit8", overzicht1, 190, 268, "DtSrc_Totalen", "CALC_EINDTOTAAL", amountWhite, 6),
    {.kind = Kind::Panel,
     .name = overzicht2,
     .parent = page4,
     .bounds = {321, 20, 300, 293},
     .caption = "",
     .color = lightBlueBlock,
     .tabOrder = 2,
     .bevels = loweredSpace2},
    overviewLabel("Label19", overzicht2, 11, 16, 121, "Belastingplichtige     ", whiteBold),
    amount(Kind::DataEdit, "DBEdit9", overzicht2, 181, 16, "DtSrc_Totalen", "CALC_AANDEELBELPL", amountWhite, 1),
    overviewLabel("Label8", overzicht2, 27, 40, 96, "Aftrek EWschuld", whiteBold),
    amount(Kind::DataEdit, "DBEdit11", overzicht2, 181, 40, "DtSrc_Totalen", "CALC_AFTREK_EWSCHULD_BPL", amountWhite,
           2),
    overviewLabel("Label18", overzicht2, 11, 88, 62, "Partner     ", whiteBold),
    amount(Kind::DataEdit, "DBEdit16", overzicht2, 181, 88, "DtSrc_Totalen", "CALC_AANDEELPARTNER", amountWhite, 0),
    overviewLabel("Label35", overzicht2, 27, 112, 96, "Aftrek EWschuld", whiteBold),
    amount(Kind::DataEdit, "DBEdit13", overzicht2, 181, 112, "DtSrc_Totalen", "CALC_AFTREK_EWSCHULD_PAR", amountWhite,
           3),
};

// The order within a grid is a contract. The key and exit handlers compare the selected index with
// the enums DwellingColumn and CostColumn, so a column inserted before VAN would make index 5
// another field, and that field would receive the default start date. The counts, eight and four,
// must also equal the number of shares in HoofdLayoutPass.cpp, because layoutColumns otherwise
// leaves the widths alone. When they match, it replaces the widths given here, including the 0 of
// WONING.
constexpr GridColumn columns[] = {
    {"DBGrid_Inkomsten", "CAT", "CAT", Align::Left, Align::Left, 50, lightBlueBlock},
    {"DBGrid_Inkomsten", "WONING", "WONING", Align::Left, Align::Left, 0, lightBlueBlock},
    {"DBGrid_Inkomsten", "OMSCHRIJVING", "OMSCHRIJVING (adres)", Align::Left, Align::Left, 120, lightBlueBlock},
    {"DBGrid_Inkomsten", "WOZ", "WOZ", Align::Right, Align::Right, 85, lightBlueBlock},
    {"DBGrid_Inkomsten", "PERC_GERECHT", "PERC.", Align::Right, Align::Right, 64, lightBlueBlock},
    {"DBGrid_Inkomsten", "VAN", "VAN", Align::Center, Align::Center, 77, lightBlueBlock},
    {"DBGrid_Inkomsten", "TOT", "T/M", Align::Center, Align::Center, 64, lightBlueBlock},
    {"DBGrid_Inkomsten", "FORFAIT", "FORFAIT", Align::Right, Align::Right, 64, 0x005E8A},
    {"DBGrid_AftrekPosten", "CAT", "CAT", Align::Right, Align::Left, 115, lightBlueBlock},
    {"DBGrid_AftrekPosten", "OMSCHRIJVING", "OMSCHRIJVING", Align::Left, Align::Left, 141, lightBlueBlock},
    {"DBGrid_AftrekPosten", "SALDO", "EIGENWONINGSCHULD", Align::Right, Align::Right, 184, lightBlueBlock},
    {"DBGrid_AftrekPosten", "KOSTEN", "KOSTEN / RENTE", Align::Right, Align::Right, 168, lightBlueBlock},
};

// The titles have a font of their own, white and one pixel higher than the pageFont of the rows. A
// grid is found by its name, as in the column table.
constexpr GridTitle titles[] = {
    {"DBGrid_Inkomsten", titleFont},
    {"DBGrid_AftrekPosten", titleFont},
};

// Rows with the same bar name belong together, and their order is the order of the panels in that
// bar. Each of the four status bars has four. The widths are only a start, since the layout pass
// corrects the panels from the frame width. On the overview the first two take 100 + 300 = 400,
// and ProgressBar1 starts at 406, past them.
constexpr StatusPanel panels[] = {
    {"StatusBar_Inkomsten", false, 50},   {"StatusBar_Inkomsten", true, 50},     {"StatusBar_Inkomsten", true, 50},
    {"StatusBar_Inkomsten", true, 50},    {"StatusBar_AftrekPosten", false, 50}, {"StatusBar_AftrekPosten", false, 50},
    {"StatusBar_AftrekPosten", true, 50}, {"StatusBar_AftrekPosten", true, 50},  {"StatusBar_Aandeel", false, 50},
    {"StatusBar_Aandeel", false, 50},     {"StatusBar_Aandeel", true, 50},       {"StatusBar_Aandeel", true, 50},
    {"StatusBar_Overzicht", false, 100},  {"StatusBar_Overzicht", false, 300},   {"StatusBar_Overzicht", true, 150},
    {"StatusBar_Overzicht", true, 50},
};

// A null parent puts an item on the menu bar itself; otherwise the second value names the item it
// hangs under, which is listed earlier. A key of 0 means no shortcut. Afsluiten1 goes through the
// saving code when the window is bound to its data, and closes the window directly when it is not.
constexpr MenuItem menu[] = {
    {"Aangifte1", nullptr, "Aangifte", 0},
    {"Nieuw1", "Aangifte1", "Nieuw", Qt::Key_Insert},
    {"Afsluiten1", "Aangifte1", "Afsluiten", Qt::Key_F12},
    {"Help1", nullptr, "Help", 0},
};

// The position has no size of its own, hence the two zeros; the client area follows as 634 by 425.
// The toolbar and the page control fill it exactly, 43 + 382 = 425, so changing one height means
// changing another. The Form refers to the tables above instead of owning copies, which works
// because they have static storage.
constexpr Form hoofd{
    .window = {"Frm_Hoofd", "Eigen Woning", {228, 160, 0, 0}, 634, 425, clSilver, windowFont},
    .controls = controls,
    .columns = columns,
    .titles = titles,
    .panels = panels,
    .menu = menu,
};

}  // namespace

// The object is a compile-time constant that lives as long as the program, so callers may keep the
// reference and may call this even while other globals are being initialised.
const form::Form& hoofdForm() { return hoofd; }

}  // namespace woning::ui
