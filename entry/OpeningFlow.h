#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string>

namespace woning::engine {
class Dataset;
}

namespace woning::data {
struct CallState;
class TDataModule1;
}  // namespace woning::data

namespace woning::entry {

class HoofdView;
class WindowSettings;

// The per-user key of the window placement: "\Software\Zurv\Z2013\WindowInfo".
std::string windowInfoKey();

// The window's creation handler. Applies the Dutch format settings, prepares the window (no
// automatic scroll bars, the application error handler, the icon "Pijl"), sets left, top, width
// and height from the stored placement (defaults 0, 0 and the screen's size; a stored value
// beyond ±16777215, Qt's largest widget size, counts as not stored), the tab height
// (default 30) and the fixed tool bar and menu colours, and makes the directory of the alias
// "ZURV13" the engine's network control directory (empty for an unknown alias).
// Uses neither the data module nor the call state. Never throws: an error ends it at that step
// (a stored value of another type than integer, a tab height outside -32768..32767) and goes to
// the view's application error handler; the steps after it are left out.
void FormCreate(HoofdView& view, WindowSettings& settings);

// The alias directory lookup: the directory the alias names, or "" when the engine knows no
// such alias.
std::string aliasDirectory(const std::string& alias);

// Makes sure the client has a totals row: sets the index "INDEX_Totalen", opens the dataset when
// needed and goes to the client's row; when there is none, appends one with only ID filled,
// posts and refreshes, and marks both totals runs as due; with mayWrite false it stops before the
// append, leaving the client without one. Engine errors reach the caller.
void ensureTotalsRow(engine::Dataset& totals, std::int32_t clientId, bool mayWrite = true);

// The window's show handler and what it found. The view, the data module and the call state
// must outlive it.
class OpeningFlow {
public:
    enum class ClientLookup { NotRun, Found, Missing };

    OpeningFlow(HoofdView& view, data::TDataModule1& dataModule, const data::CallState& callState);

    // Hides the host window, sets the captions that carry the fiscal year and the grids' row
    // height, opens the tables, finds the client, makes sure of its totals row, links every client
    // table to the client, shows the first page and offers to set the declarant's share to 100 %.
    //
    // When no client row has ClientID the system message "Fout: Opzoeken record" is shown, the
    // client tables are closed again so that no other client's data can be shown or written, and
    // the window is told to close as soon as it runs (clientLookup() is then Missing; the closing
    // flow writes nothing). The call ends the same way, after one system message that names the
    // alias, the file and the cause, when the tables cannot be opened (unknown alias; a missing,
    // empty, damaged or foreign file; a missing table) or a client table cannot be linked (such
    // as a missing index): callEnded() is then true. A stored row of the client's dwellings or
    // costs that breaks the storage contract, or a dwelling whose period gives no notional rental
    // value, is reported once ("Fout: Opgeslagen gegevens"); a client with two general records
    // gets no share question. A failure to ensure the totals row is shown as "Fout: Fill " and the
    // flow goes on; any other error ends it at that step and goes to the view's application error
    // handler. Never throws.
    void FormShow();

    ClientLookup clientLookup() const { return clientLookup_; }
    // True when the call ended while the window was shown: the tables could not be opened, the
    // client was not found, or a client table could not be linked to the client. The client
    // tables are closed then, and the closing flow writes nothing.
    bool callEnded() const { return ended_; }

private:
    struct Link {
        engine::Dataset& dataset;
        const char* index;
    };
    // The client tables with the index each is linked by, in the order they are linked.
    std::array<Link, 6> links() const;
    void openTables();
    // False, after ending the call, when a table lacks the index it is linked by.
    bool linkIndexesPresent();
    bool findClient();
    // Shows the message, closes the client tables and closes the window as soon as it runs.
    void endCall(const std::string& message);
    std::string tablesFailureMessage(const std::exception& error) const;
    void closeClientTables();
    void linkClientTables();
    // Tells the user, once, when a stored row of the client breaks the storage contract.
    void reportUnreadableRows();
    void offerDeclarantShare();

    HoofdView& view_;
    data::TDataModule1& dm_;
    const data::CallState& callState_;
    ClientLookup clientLookup_ = ClientLookup::NotRun;
    bool ended_ = false;
};

}  // namespace woning::entry
