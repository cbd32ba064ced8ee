/*
 * Turns failures of a PostgreSQL statement or connection into one Dutch message for the user,
 * paired for statements with an SQLite result code. A statement's failure goes through
 * serverFailure, which picks a sentence by SQLSTATE and otherwise falls back on the server's own
 * text, flattened by oneLine. A refused connect takes two steps: connectFailureState takes the
 * SQLSTATE out of libpq's message, and connectRefusedText weighs it together with what the caller
 * found out about passwords. No state is kept between calls, and the server is named by the string
 * the caller passes in.
 */
#include "engine/PostgresFailure.h"

#include "engine/Text.h"

#include <algorithm>
#include <string>

namespace woning::engine::backend {

namespace {

// substr cuts the count to the text's length, so a text shorter than the prefix compares unequal
// instead of throwing.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// A null message reads as an empty one. "ERROR:  a\n\n  DETAIL:  b\n" becomes "ERROR:  a; DETAIL:
// b": each line is trimmed at both ends and the blank one disappears.
std::string oneLine(const char* message) {
    std::string_view rest = message ? message : "";
    std::string line;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view part = rest.substr(0, end);
        // A last line without a newline empties rest, which ends the loop; end + 1 would wrap to 0
        // for npos and give the same line again forever.
        rest = end == rest.npos ? std::string_view() : rest.substr(end + 1);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t' || part.back() == '\r')) part.remove_suffix(1);
        // Tested after the trimming, so an indented WARNING goes too, and before the separator is
        // added, so a skipped line leaves no stray "; ".
        if (part.empty() || startsWith(part, "WARNING:") || startsWith(part, "NOTICE:")) continue;
        if (!line.empty()) line += "; ";
        for (char c : part) line += c == '\t' || c == '\r' ? ' ' : c;
    }
    return line;
}

// The first matching branch decides. A SQLSTATE is five characters whose first two are its class,
// so single conditions are compared whole and the classes 28 and 08 by prefix.
ServerFailure serverFailure(std::string_view sqlState, const std::string& server, const char* serverText,
                            int limitSeconds) {
    const std::string code(sqlState);
    if (code == "55P03")
        return {"een andere gebruiker of een ander programma is met dezelfde gegevens bezig; probeer het over enkele "
                "ogenblikken opnieuw",
                BusyCode};
    // Deadlock and serialization failure: the server has aborted the transaction, so all of its
    // statements have to be run again, not just the last.
    if (code == "40P01" || code == "40001")
        return {"een andere gebruiker wijzigde tegelijk dezelfde gegevens, daarom heeft " + server +
                    " de bewerking afgebroken; probeer het opnieuw",
                BusyCode};
    if (code == "57014")
        return {server + " heeft de bewerking na " + std::to_string(limitSeconds) +
                    " seconden afgebroken omdat die te lang duurde; probeer het later opnieuw",
                InterruptCode};
    if (code == "57P01" || code == "57P02")
        return {server + " wordt afgesloten; probeer het opnieuw wanneer de beheerder de server weer heeft gestart",
                IoErrorCode};
    // Unlike 57P01 and 57P02, which end a session that existed, this one turns away a new
    // connection, hence CantOpenCode instead of IoErrorCode.
    if (code == "57P03")
        return {server + " start op of wordt afgesloten en neemt nu geen verbindingen aan; probeer het over enkele "
                         "minuten opnieuw",
                CantOpenCode};
    if (code == "42501")
        return {"u hebt op " + server + " niet het recht hiervoor; vraag de beheerder van de server om dat recht",
                AuthCode};
    if (code == "53100")
        return {"de schijf van " + server +
                    " is vol; vraag de beheerder van de server om ruimte vrij te maken en probeer het dan opnieuw",
                FullCode};
    if (code == "53200")
        return {server + " heeft geen geheugen meer vrij; probeer het later opnieuw of meld het de beheerder",
                FullCode};
    if (code == "53300")
        return {server + " neemt geen verbindingen meer aan; probeer het later opnieuw of meld het de beheerder",
                CantOpenCode};
    if (code == "25006")
        return {server + " staat alleen lezen toe; vraag de beheerder van de server om schrijfrechten", ReadOnlyCode};
    if (startsWith(code, "28"))
        return {"aanmelden bij " + server + " is geweigerd; controleer de gebruiker en het wachtwoordbestand (~/.pgpass)",
                AuthCode};
    if (code == "3D000")
        return {"de database van " + server + " bestaat niet; controleer dbname in de verbindingsgegevens",
                CantOpenCode};
    if (startsWith(code, "08")) return {lostConnectionText(server), IoErrorCode};
    // No sentence fits, so the server's words are shown with the SQLSTATE behind them: "ERROR:
    // duplicate key" with 23505 gives "ERROR:  duplicate key [23505]". Code 0 means that no result
    // code of the list was chosen.
    std::string text = oneLine(serverText);
    if (!code.empty()) text += " [" + code + "]";
    return {text, 0};
}

std::string lostConnectionText(const std::string& server) {
    return "De verbinding met " + server + " is verbroken; probeer het opnieuw wanneer de server weer bereikbaar is";
}

std::string unansweredText(const std::string& server, int seconds) {
    return server + " antwoordt niet (" + std::to_string(seconds) +
           " seconden gewacht); controleer de netwerkverbinding en probeer het opnieuw wanneer de server weer "
           "antwoordt";
}

std::string connectTimeoutText(const std::string& server, int seconds) {
    return "Geen verbinding met " + server + ": de server antwoordt niet (" + std::to_string(seconds) +
           " seconden gewacht); controleer de netwerkverbinding en probeer het opnieuw wanneer de server weer "
           "antwoordt";
}

std::string endedSessionText(const std::string& server, bool lostWork) {
    return server + " heeft de sessie van dit programma beëindigd en er is opnieuw verbinding gemaakt; " +
           (lostWork ? "wat nog niet was vastgelegd is niet opgeslagen, voer het opnieuw uit"
                     : "de opdracht is niet uitgevoerd, probeer het opnieuw");
}

std::string connectFailureState(const char* message) {
    // "... failed: FATAL:  53300", once per host tried; the last one is why it ended.
    std::string_view rest = message ? message : "";
    std::string state;
    // Looks for a colon with two blanks. In "failed: FATAL:  53300" the single blank after
    // "failed:" does not match, the pair after "FATAL:" does. Each round drops the text up to and
    // including the separator, so the search moves on, and a later match overwrites state.
    for (std::size_t at; (at = rest.find(":  ")) != rest.npos; rest.remove_prefix(at + 3)) {
        const std::string_view code = rest.substr(at + 3, 5);
        // The size test comes first: with five characters taken, at + 8 is at most rest.size(),
        // and the end is ruled out before rest[at + 8] is read. Requiring an end or white space
        // there rejects a longer word that merely starts with five fitting characters.
        const bool whole = code.size() == 5 && (rest.size() == at + 8 || text::isSpace(rest[at + 8]));
        // Digits and capitals only, so 57P03 passes while five letters of ordinary lower-case text
        // do not.
        if (whole && std::all_of(code.begin(), code.end(), [](char c) { return text::isDigit(c) || (c >= 'A' && c <= 'Z'); }))
            state = code;
    }
    return state;
}

std::string unsafePasswordFileText(const std::string& file) {
    return "Het wachtwoordbestand " + file +
           " is ook door anderen te lezen en wordt daarom niet gebruikt; maak het alleen voor uzelf leesbaar "
           "(chmod 600 " +
           file + ")";
}

std::string connectRefusedText(const std::string& server, const ConnectRefusal& refusal) {
    const std::string failed = "Geen verbinding met " + server + ": ";
    // Must come before the plain neededPassword case: advice to put the password in the file is no
    // use while that file is being passed over for its permissions.
    if (refusal.neededPassword && !refusal.ignoredPasswordFile.empty())
        return failed + "de server vraagt een wachtwoord, maar het wachtwoordbestand " + refusal.ignoredPasswordFile +
               " wordt niet gebruikt omdat ook anderen het kunnen lezen; maak het alleen voor uzelf leesbaar (chmod "
               "600 " +
               refusal.ignoredPasswordFile + ")";
    if (refusal.neededPassword)
        return failed + "de server vraagt een wachtwoord; zet het in het wachtwoordbestand van libpq (~/.pgpass)";
    if (refusal.usedPassword)
        return failed + "het wachtwoord is geweigerd; controleer het wachtwoordbestand van libpq (~/.pgpass)";
    const std::string& code = refusal.sqlState;
    if (code == "53300")
        return failed +
               "de server neemt geen verbindingen meer aan, het maximum is bereikt; probeer het over enkele minuten "
               "opnieuw of vraag de beheerder het maximum te verhogen";
    if (code == "3D000")
        return failed + "de database bestaat niet op de server; controleer dbname in de verbindingsgegevens";
    if (code == "57P03")
        return failed + "de server start op of wordt afgesloten; probeer het over enkele minuten opnieuw";
    // The password cases have returned by now, so this is a refused login for which the caller set
    // neither password flag; the advice is therefore about the user name.
    if (startsWith(code, "28"))
        return failed +
               "de server weigert de aanmelding; controleer user in de verbindingsgegevens en vraag de beheerder of die "
               "gebruiker mag aanmelden";
    // Reached with an empty sqlState, when the server sent no reason, and with a state that has no
    // sentence above.
    return "Geen verbinding met " + server +
           ": de server is niet bereikbaar of weigert de verbinding; controleer of de server draait en of host, "
           "port, dbname en user kloppen";
}

std::string unreadableDsnText() {
    return "De verbindingsgegevens van de PostgreSQL-server (DSN) zijn niet te lezen; controleer de schrijfwijze "
           "(bijvoorbeeld host=db.kantoor.lan dbname=zurv user=medewerker1) en laat een wachtwoord eruit";
}

}  // namespace woning::engine::backend
