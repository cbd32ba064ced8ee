/*
 * Holds the list of countries and copies it into the Landcodes table in one transaction. The array
 * is compiled in and read only by seedLandcodes, which inserts its entries in the order they
 * stand, through one prepared statement. Adding a country takes one more line in the array and
 * nothing else.
 */
#include "engine/Database.h"
#include "host/schema/Schema.h"

#include <string>

namespace woning::host {

namespace {

// Both members point at string literals, which live as long as the program, so the array can be
// constexpr and nothing has to be freed.
struct Country {
    // Goes into the LANDCODE column, which has a unique index: the same code twice in the array
    // would make seeding fail. Woningalg.LANDCODE stores such a code too, but the schema declares
    // no foreign key, so the engine does not object when a code in use is taken out of the list.
    const char* code;
    const char* name;
};

// ISO 3166-1 alpha-2 codes with the Dutch names the Belastingdienst uses on its forms (2013):
// the EU and EEA first, then the countries where Dutch taxpayers most often own a home or live.
constexpr Country Countries[] = {
    {"NL", "Nederland"},
    {"BE", "België"},
    {"DE", "Duitsland"},
    {"FR", "Frankrijk"},
    {"LU", "Luxemburg"},
    {"GB", "Verenigd Koninkrijk"},
    {"IE", "Ierland"},
    {"ES", "Spanje"},
    {"PT", "Portugal"},
    {"IT", "Italië"},
    {"MT", "Malta"},
    {"GR", "Griekenland"},
    {"CY", "Cyprus"},
    {"AT", "Oostenrijk"},
    {"DK", "Denemarken"},
    {"SE", "Zweden"},
    {"FI", "Finland"},
    {"EE", "Estland"},
    {"LV", "Letland"},
    {"LT", "Litouwen"},
    {"PL", "Polen"},
    {"CZ", "Tsjechië"},
    {"SK", "Slowakije"},
    {"HU", "Hongarije"},
    {"SI", "Slovenië"},
    {"HR", "Kroatië"},
    {"RO", "Roemenië"},
    {"BG", "Bulgarije"},
    {"NO", "Noorwegen"},
    {"IS", "IJsland"},
    {"LI", "Liechtenstein"},
    {"CH", "Zwitserland"},
    {"MC", "Monaco"},
    {"AD", "Andorra"},
    {"SM", "San Marino"},
    {"VA", "Vaticaanstad"},
    {"TR", "Turkije"},
    {"RU", "Russische Federatie"},
    {"UA", "Oekraïne"},
    {"RS", "Servië"},
    {"ME", "Montenegro"},
    {"BA", "Bosnië en Herzegovina"},
    {"MK", "Macedonië"},
    {"AL", "Albanië"},
    {"MA", "Marokko"},
    {"TN", "Tunesië"},
    {"DZ", "Algerije"},
    {"EG", "Egypte"},
    {"ZA", "Zuid-Afrika"},
    {"NG", "Nigeria"},
    {"GH", "Ghana"},
    {"KE", "Kenia"},
    {"SR", "Suriname"},
    {"AW", "Aruba"},
    {"CW", "Curaçao"},
    {"SX", "Sint Maarten"},
    {"BQ", "Bonaire, Sint Eustatius en Saba"},
    {"US", "Verenigde Staten"},
    {"CA", "Canada"},
    {"MX", "Mexico"},
    {"BR", "Brazilië"},
    {"AR", "Argentinië"},
    {"CL", "Chili"},
    {"CO", "Colombia"},
    {"VE", "Venezuela"},
    {"AU", "Australië"},
    {"NZ", "Nieuw-Zeeland"},
    {"CN", "China"},
    {"HK", "Hongkong"},
    {"JP", "Japan"},
    {"KR", "Zuid-Korea"},
    {"IN", "India"},
    {"ID", "Indonesië"},
    {"TH", "Thailand"},
    {"VN", "Vietnam"},
    {"PH", "Filipijnen"},
    {"MY", "Maleisië"},
    {"SG", "Singapore"},
    {"IL", "Israël"},
    {"AE", "Verenigde Arabische Emiraten"},
    {"SA", "Saoedi-Arabië"},
    {"IR", "Iran"},
    {"IQ", "Irak"},
    {"AF", "Afghanistan"},
    {"PK", "Pakistan"},
};

}  // namespace

// Meant for a freshly created table. On one that is already filled, the very first insert, NL,
// meets the unique index and the commit is not reached.
void seedLandcodes(engine::Database& db) {
    engine::Transaction transaction(db);
    auto insert = db.prepare("INSERT INTO Landcodes (LANDCODE, OMSCHRIJVING) VALUES (?, ?)");
    for (const Country& country : Countries) {
        insert.bind(1, engine::Value(std::string(country.code)));
        insert.bind(2, engine::Value(std::string(country.name)));
        insert.step();
        // Makes the statement ready for the next country; both parameters are bound anew on each
        // pass, so no value carries over.
        insert.reset();
    }
    transaction.commit();
}

}  // namespace woning::host
