#pragma once

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTableView;

namespace woning::engine {
class Database;
}

namespace woning::host {

class ClientListModel;
class ModuleLoader;
struct ClientRow;

// The host's main window: the clients of the database in a table, a button per declarant that
// opens the module for the selected client ("Partner" only for a client with a fiscal partner),
// a button that writes the selected client's overview report as a PDF, and a panel with the host
// totals of the selected client, read again after every module call. The status line says what
// the last action did.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    // Aangever values of GetWoning.
    enum class Declarant : std::int32_t { Belastingplichtige = 1, Partner = 2 };

    HostWindow(std::shared_ptr<engine::Database> db, ModuleLoader& loader, QWidget* parent = nullptr);
    ~HostWindow() override;

    // Opens the module for the selected client, then shows its host totals. Without a selection,
    // or with Partner for a client without fiscal partner, nothing happens. A module that cannot
    // be loaded is reported in a message box.
    void openModule(Declarant declarant);
    // Selects the row of a client; false when the client is not among the rows read so far.
    bool selectClient(std::int64_t clientId);

    // What the report button asks the user: confirmRecalc gets the differences of stale stored
    // figures and returns whether to recompute them before the report is written. By default a
    // question box; tests put answers of their own.
    struct ReportQuestions {
        std::function<bool(const QString& differences)> confirmRecalc;
    };
    void setReportQuestions(ReportQuestions questions) { reportQuestions_ = std::move(questions); }
    // Writes the selected client's report into the folder "rapporten" beside the database (made
    // when missing), replacing an earlier report of the client, and names the file in the status
    // line. When the stored figures are stale it asks whether to recompute them first (declined:
    // no report). Errors go to a message box.
    void writeReport();

private:
    void buildLayout();
    void selectionChanged();
    void showTotals();
    std::optional<ClientRow> selectedClient() const;

    std::shared_ptr<engine::Database> db_;
    ModuleLoader& loader_;
    ClientListModel* model_ = nullptr;
    QTableView* clients_ = nullptr;
    QPushButton* declarantButton_ = nullptr;
    QPushButton* partnerButton_ = nullptr;
    QPushButton* reportButton_ = nullptr;
    ReportQuestions reportQuestions_;
    QLabel* totalsTitle_ = nullptr;
    QLabel* declarantWoning_ = nullptr;
    QLabel* declarantAftrek_ = nullptr;
    QLabel* partnerWoning_ = nullptr;
    QLabel* partnerAftrek_ = nullptr;
};

}  // namespace woning::host
