#pragma once

#include "engine/Errors.h"
#include "entry/HoofdView.h"

#include <string>

namespace woning::engine {
class Dataset;
}  // namespace woning::engine

namespace woning::data {
struct CallState;
class TDataModule1;
}  // namespace woning::data

namespace woning::entry {

class OpeningFlow;

// Ends a command silently after a grid's cell editor held text that its field refused: the refusal
// has been shown already, and the text stays in the editor for the user to correct. A second
// message for the same text (a failing post of the same row) would say nothing new.
class PendingTextRefused : public engine::SilentStop {};

// Ends a command silently after a post was refused because another desk changed or deleted the
// row, and the user chose to stay with what they typed (takeOverOrStay): the edit is still on
// screen, and whatever the command was to do after saving (a close, a page change) waits.
class ChangedRowKept : public engine::SilentStop {};

// Saving and closing: the four saving routines the commands share, the close command, the
// system-command handler, the close query and the close event. The saved datasets are the data
// module's savedDatasets(), in its order. The view, the data module, the call state and the opening
// flow (which tells whether the client was found) must outlive it.
// A refusal is shown once per action of the user (the view's shownErrors()): the close command and
// a system command each start a new action, and a later step of the same action (the second post
// of save current, the close query's refresh) that meets the same refusal ends without a message.
// The system commands the saving flow tells apart: a close (the close box, the system menu's close,
// Alt+F4) leaves a refused post to the close query's question; any other runs the steps alone.
enum class SystemCommand { Close, Other };

class SavingFlow {
public:
    SavingFlow(HoofdView& view, data::TDataModule1& dataModule, const data::CallState& callState,
               const OpeningFlow& opening);

    // Only a control that is exactly a data grid, data edit or lookup list counts, and only what
    // the user typed is posted: when its dataset is being edited with a field changed, it is
    // posted, its changes saved, its component name reported ("Tbl_Woningaftr") and then
    // refreshed. A pending edit without a change is cancelled (a started row nobody typed in is
    // never stored, an unchanged row never written again), and a dataset in browse is left alone;
    // the result is then "", as for any other control. A post refused because another desk
    // changed or deleted the row asks takeOverOrStay's question: taken over, the result is "";
    // kept, ChangedRowKept is thrown. Any other error is shown as a warning "Fout: " with its
    // text (while the window is closing it is left to the close query's question); the result is
    // "" when it came before the changes were saved, and the name when only the refresh failed
    // (the row is stored, so its totals must follow).
    std::string postBehindControl(const FocusedControl& control);

    // Posts behind the control and runs the cost totals when that was Tbl_Woningaftr; then posts
    // behind it once more and runs the dwelling totals when either post was Tbl_WoningInkomsten.
    void saveCurrent(const FocusedControl& control);

    // Posts, saves and refreshes each of the six datasets that is being edited with a field
    // changed; one being edited without a change is cancelled. A post refused
    // because another desk changed or deleted the row asks takeOverOrStay's question: taken over,
    // the next dataset follows; kept, ChangedRowKept is thrown. Any other error is shown as the
    // system message "Fout: Woning Post" with its text (while the window is closing it is left to
    // the close query's question); the datasets after it are skipped.
    void saveAll();

    // Repaints the grid, which hands its cell editor's typed text to the field first, so nothing
    // typed is dropped; when every field its columns show is empty, cancels the grid dataset's
    // pending edit or new row and answers true (false when there was none to cancel, or a field
    // holds a value). When the field refused the typed text (shown once, by the application error
    // handler), PendingTextRefused is thrown. Any other error is shown as the warning "Fout in
    // NoEmptyRecord" with its text, and then engine::SilentStop is thrown so that the calling
    // command ends silently.
    bool NoEmptyRecord(HoofdGrid grid);

    // Menu "Afsluiten": drops empty started rows of both grids, saves all, saves the focused
    // control and closes the window (close query, then close event). When the focused control
    // shows a grid whose empty row was just dropped, it is not saved: its edit would only start
    // the dropped row again. Never throws; an error it does not catch goes to the view's
    // application error handler.
    void Afsluiten1Click();
    // True while Afsluiten1Click runs: the close it asks for belongs to its action.
    bool closeCommandRunning() const { return closeCommandRunning_; }

    // The steps the window runs for a system command (close box, system menu, a move by the title
    // bar) before handling it as usual: drops empty started rows of both grids, then saves the
    // focused control (not when it shows a grid whose row was just dropped, as for "Afsluiten").
    // False when the command is to end here (NoEmptyRecord stopped it, or an error went to the
    // application error handler); the window then leaves the command undone where it can (a
    // close is ignored). A Close leaves a refused post to the close query. Never throws.
    bool systemCommand(SystemCommand command = SystemCommand::Other);

    // The close query: refreshes Tbl_WoningInkomsten, Tbl_Woningaftr, Tbl_Woningalg and
    // Tbl_Totalen (those that are open), then, when neither share of Tbl_Woningalg holds a value,
    // asks whether to leave all the same. True lets the window close. What was typed is posted
    // first: a post refused because another desk changed or deleted the row asks
    // takeOverOrStay's question (taken over, the close goes on; kept, the close is refused); any
    // other refusal (a record rule, storage that refuses writes, a client deleted meanwhile) asks
    // once whether to close without saving, naming the table and the cause: OK drops the edit and
    // the close goes on, Cancel refuses the close with the edit on screen. Any other error (a
    // refresh that cannot read) goes to the application error handler and refuses the close.
    // Never throws.
    bool GTDBForm1GTOnCloseQuery();

    // The close event: saves all; brings the category totals of changed rows up to date and
    // re-reads the totals record, so that the host gets the figures of the rows as stored; writes
    // the declarant's and the partner's figures into B_Totalen and P_Totalen (creating a missing
    // row); closes the client tables and restores the host window. After a call that ended while
    // shown (OpeningFlow::callEnded) it writes nothing and only closes and restores.
    // The totals runs and the host totals are one transaction, begun only when one of them has
    // something to change (nothing is written again as it is stored). No figure is formed, and
    // "Fout: Woning Edit" with the cause is shown, when a stored row breaks the storage contract,
    // a dwelling's period or stored FORFAIT is not what the rule gives, the client no longer
    // exists, the overview figures could not be formed, or a row to read or write is not the
    // call's client's; the window then closes. When a write fails, nothing of the transaction
    // stays, the totals and marks are as before, and the user is asked whether to close all the
    // same: false (Cancel) keeps the window open, its tables open and sound, for another close.
    // True when the window is to close. Never throws.
    bool FormClose();

private:
    bool callEnded() const;
    // A post of the dataset was refused because another desk changed or deleted its row since it
    // was read. Without an answer the window could never be closed (every close posts first, and
    // a dataset such as the shares has no row to give up with Escape), so the user chooses: OK
    // takes over what is stored now (the pending edit is cancelled, the row re-read), Cancel
    // keeps the edit on screen and throws ChangedRowKept. The question says what each loses.
    void takeOverOrStay(engine::Dataset& dataset, const engine::RowChangedError& refusal);
    // saveAll's loop; asking false shows a refusal as any other error (the close event, which can
    // no longer stay).
    void postEditedDatasets(bool ask);
    struct DroppedRows {
        bool aftrek = false;
        bool inkomsten = false;
    };
    // NoEmptyRecord on the cost grid, then on the dwelling grid.
    DroppedRows dropEmptyRows();
    // Save current for the focused control, unless it shows a grid whose empty row was dropped.
    void saveCurrentUnlessDropped(const DroppedRows& dropped);
    // The question when a post of typed values fails at close; true when the user closes without
    // them (the edit is cancelled).
    bool closeWithoutSaving(engine::Dataset& dataset, const std::exception& refusal);
    // True when the call's client has no row in Belplichtige any more: its shares are then no
    // question, the close writes nothing and says so.
    bool clientGone();
    // Throws when no figure may be formed from the client's stored rows.
    void requireUsableRows();
    // The category totals runs whose rows changed, in a transaction of their own, for a close
    // that hands the host nothing; a failure leaves the totals record as stored.
    void bringCategoryTotalsUpToDate();
    // The close's figures; false when a write failed and the user chose to stay.
    bool writeCloseTotals();
    void writeTotalsAndHostTotals();
    // After a rolled-back close: the totals record and host rows as stored.
    void rereadTotals();
    void closeTables();

    HoofdView& view_;
    data::TDataModule1& dm_;
    const data::CallState& callState_;
    const OpeningFlow& opening_;
    bool closeCommandRunning_ = false;
    // While the steps before a close query run, a refused post is not shown: the close query
    // meets it again and asks whether to close without it, one question instead of two messages.
    bool closing_ = false;
    // The cause the close query's question named last, so the close event does not name it again.
    std::string askedRefusal_;
};

}  // namespace woning::entry
