/*
 * Runs the add, set and delete of one client from the command line. All words are checked before
 * the database is looked for, so a command line that does not read ends in ExitUsage with nothing
 * opened. After that the options become ClientFields for addClient or changeClient, or the ID goes
 * to deleteClient. Refused input comes back as ClientInputError and ends in one message and
 * ExitFailure; other exceptions pass on to the caller.
 */
#include "host/ClientCommands.h"

#include "host/ClientEdit.h"
#include "host/ClientList.h"
#include "host/HostCommands.h"
#include "host/OrphanRows.h"

#include <optional>
#include <ostream>

namespace woning::host {

namespace {

constexpr const char* ClientUsage =
    "Gebruik:\n"
    "  zurv-host client add MAP --naam NAAM [--partner NAAM] [--fiscaal-partner]\n"
    "  zurv-host client set MAP ID [--naam NAAM] [--partner NAAM] [--fiscaal-partner | --geen-fiscaal-partner]\n"
    "  zurv-host client delete MAP ID --ja\n";

int usage(std::ostream& err, const std::string& problem) {
    err << "zurv-host client: " << problem << "\n" << ClientUsage;
    return ExitUsage;
}

// The options after the sub-command (and the ID); nullopt with a usage message for any other word.
struct ClientOptions {
    // Empty means the option was not given, which set must tell apart from an empty value:
    // --partner "" clears the partner's name, while leaving --partner out keeps the stored one.
    std::optional<std::string> name;
    std::optional<std::string> partnerName;
    std::optional<bool> fiscalPartner;
    bool confirmed = false;
};

// Reads the words from index from onwards; problem is filled only when the result is nullopt.
// Which options fit which sub-command is left to clientCommand.
std::optional<ClientOptions> parseOptions(const std::vector<std::string>& args, std::size_t from,
                                          std::string& problem) {
    ClientOptions options;
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& word = args[i];
        const bool hasValue = i + 1 < args.size();
        // An option given twice, or standing last without its value, fails this test and ends in
        // the refusal below. The next word is taken as the value whatever it looks like: "--naam
        // --ja" gives the name "--ja" and no confirmation.
        if (word == "--naam" && hasValue && !options.name) {
            options.name = args[++i];
        } else if (word == "--partner" && hasValue && !options.partnerName) {
            options.partnerName = args[++i];
        } else if ((word == "--fiscaal-partner" || word == "--geen-fiscaal-partner") && !options.fiscalPartner) {
            // Both spellings fill the same field, so a command line with the two together is
            // refused at the second.
            options.fiscalPartner = word == "--fiscaal-partner";
        } else if (word == "--ja") {
            options.confirmed = true;
        } else {
            problem = "'" + word + "' verwacht hier niet";
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace

int clientCommand(const DatabasePlace& place, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err) {
    if (args.empty()) return usage(err, "geen opdracht gegeven (add, set of delete)");
    const std::string& action = args[0];
    if (action != "add" && action != "set" && action != "delete")
        return usage(err, "onbekende opdracht '" + action + "'");
    std::optional<std::int64_t> id;
    std::size_t from = 1;
    // Only set and delete carry an ID, so their options start one word later: in "delete 12 --ja"
    // the ID is args[1] and the options start at args[2].
    if (action != "add") {
        if (args.size() < 2 || !(id = parseClientId(args[1]))) return usage(err, action + " verwacht een klant-ID");
        from = 2;
    }
    std::string problem;
    const auto options = parseOptions(args, from, problem);
    if (!options) return usage(err, problem);
    if (action == "add" && (!options->name || options->confirmed)) return usage(err, "add verwacht --naam NAAM");
    if (action == "set" && (options->confirmed || (!options->name && !options->partnerName && !options->fiscalPartner)))
        return usage(err, "set verwacht --naam, --partner of --(geen-)fiscaal-partner");
    if (action == "delete" && (options->name || options->partnerName || options->fiscalPartner))
        return usage(err, "delete verwacht alleen het ID en --ja");
    // Comes after the ID check above, so the ID can be read here without a test.
    if (action == "delete" && !options->confirmed)
        return usage(err, "delete verwijdert klant " + std::to_string(*id) + " met alle gegevens; bevestig met --ja");

    const auto file = existingDatabase(place, err);
    if (!file) return ExitFailure;
    auto db = openSuiteDatabase(place);
    try {
        if (action == "add") {
            // A fiscal partner without a partner's name gets through the option checks; addClient
            // refuses it before anything is inserted.
            const std::int64_t newId = addClient(
                *db, {*options->name, options->partnerName.value_or(""), options->fiscalPartner.value_or(false)});
            out << newId << "\n";
            return ExitOk;
        }
        // Also when another desk deleted the client after it was read here: the write then finds
        // nothing, and saying "gewijzigd" would report a change that was never made.
        const auto missing = [&] {
            err << "zurv-host client: klant " << *id << " bestaat niet in " << file->string() << "\n";
            return ExitFailure;
        };
        // Read before the write for two reasons: set needs the stored values of the fields not
        // given, and delete needs the name for its message once the row is gone.
        const auto client = findClient(*db, *id);
        // Rows left behind by a client deleted while a desk still posted for it: only this
        // command can reach them.
        if (!client && action == "delete")
            if (const std::int64_t removed = deleteOrphanRows(*db, *id); removed > 0) {
                out << "Klant " << *id << " bestond niet meer; " << removed
                    << (removed == 1 ? " achtergebleven rij" : " achtergebleven rijen") << " verwijderd\n";
                return ExitOk;
            }
        if (!client) return missing();
        if (action == "set") {
            // changeClient writes all three fields, so those not given are filled from the row
            // just read: with only --partner Jan, the stored name and flag are written back beside
            // "Jan".
            if (!changeClient(*db, *id,
                              {options->name.value_or(client->name), options->partnerName.value_or(client->partnerName),
                               options->fiscalPartner.value_or(client->fiscalPartner)}))
                return missing();
            out << "Klant " << *id << " gewijzigd\n";
            return ExitOk;
        }
        if (!deleteClient(*db, *id)) return missing();
        out << "Klant " << *id << " (" << client->name << ") verwijderd met al zijn gegevens\n";
        return ExitOk;
    } catch (const ClientInputError& e) {
        // The message can promise that nothing changed because the fields are validated before the
        // insert or update is prepared.
        err << "zurv-host client: " << e.what() << "; er is niets gewijzigd\n";
        return ExitFailure;
    }
}

}  // namespace woning::host
