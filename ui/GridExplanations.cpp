/*
 * Looks up the fixed Dutch help lines for a column of the dwelling grid or the cost grid. Both
 * functions depend on nothing but their arguments, and a column number without a case gives an
 * empty list.
 */
#include "ui/GridExplanations.h"

namespace woning::ui {

// The case numbers are the column numbers the caller passes, so they must change together with the
// grid's column order. The fiscal year matters for the two date columns only.
QStringList dwellingExplanation(int column, const QString& fiscalYear) {
    switch (column) {
    case 0:
        // Each list entry is one line; the third starts with spaces so that it reads as a
        // continuation of Cat 2.
        return {QStringLiteral("Cat 1 = Eigen woning"), QStringLiteral("Cat 2 = Monumentenwoning zijnde hoofdverblijf"),
                QStringLiteral("           (Onderhoudskosten via PGA \"Uitgaven monumentenpand\")")};
    case 1:
        return {QStringLiteral("Bij Cat 2, Volgnummer woning"),
                QStringLiteral("Zelf aanmaken, begin bij 1 en hoog met 1 op voor elke volgende woning."),
                QStringLiteral("(Wordt alleen gebruikt voor de koppeling met woning in PGA Monumenten.)")};
    case 2: return {QStringLiteral("Omschrijving adresgegevens")};
    case 3:
        return {QStringLiteral("Waarde in het economisch verkeer, die als basis dient"),
                QStringLiteral("voor de berekening van het eigen woning forfait.")};
    case 4:
        return {QStringLiteral("Percentage gerechtigdheid in de eigen woning,"),
                QStringLiteral("ivm drempel onderhoudskosten monumentenwoning"), QStringLiteral("Cat 1 = altijd 100%"),
                QStringLiteral("Cat 2 = invullen (enter = 100%)"),
                QStringLiteral("Indien een woning Leeg of Te Koop staat of in Aanbouw is, dan 0% !")};
    // The year is inserted as given, without a check: "2013" ends the line with 01-01-2013.
    case 5: return {QStringLiteral("Datum: Vanaf (enter = 01-01-") + fiscalYear + QStringLiteral(")")};
    case 6: return {QStringLiteral("Datum: Tot en met (enter = 31-12-") + fiscalYear + QStringLiteral(")")};
    case 7: return {QStringLiteral("Berekend forfait")};
    default: return {};
    }
}

QStringList costExplanation(int column, int category) {
    switch (column) {
    case 0:
        // The two adjacent literals join into a single entry, so this list has four lines, one per
        // category.
        return {QStringLiteral("Categorie 1 = Aftrekbare rente eigenwoningschuld (Fin.kosten zie Cat 3, Rente "
                               "restschuld zie Cat 4)"),
                QStringLiteral("Categorie 2 = Periodieke betalingen voor erfpacht, opstal of beklemming"),
                QStringLiteral("Categorie 3 = Financieringskosten eigen woning"),
                QStringLiteral("Categorie 4 = Rente restschuld vroegere eigen woning")};
    case 1: return {QStringLiteral("Omschrijving")};
    case 2:
        // Categories 1 and 4 have a debt to enter here. Any other value, including 0 for a line
        // without a category, gets the text that nothing needs filling in.
        if (category == 1) return {QStringLiteral("Eigenwoningschuld")};
        if (category == 4) return {QStringLiteral("Restschuld vroegere eigen woning")};
        return {QStringLiteral("Voor deze categorie hoeft u hier niks in te vullen.")};
    case 3:
        switch (category) {
        case 1: return {QStringLiteral("Aftrekbare rente")};
        case 2: return {QStringLiteral("Bedrag periodieke betalingen")};
        case 3: return {QStringLiteral("Financieringskosten")};
        case 4: return {QStringLiteral("Rente restschuld")};
        // Unlike the column before it, this one shows nothing for a category outside 1 to 4.
        default: return {};
        }
    default: return {};
    }
}

}  // namespace woning::ui
