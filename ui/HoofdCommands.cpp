// The window's commands: leaving and entering pages, "Nieuw", the tool bar buttons, help, the
// window keys and the tool bar's look at activation.
#include "data/DataModule.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "entry/Launchers.h"
#include "ui/Hoofd.h"
#include "ui/HoofdViewBinding.h"
#include "ui/ModuleHelpWindow.h"
#include "ui/PageControl.h"
#include "ui/ToolBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

namespace woning::ui {

namespace {

enum Page { EwForfait = 0, RenteKosten = 1, Aandeel = 2, Bijleenregeling = 3, Overzicht = 4 };

struct PageEntry {
    const char* caption;
    const char* focus;  // null: the page control itself
};

constexpr PageEntry pageEntries[] = {
    {" Woning / Inkomsten eigen woning", "DBGrid_Inkomsten"},
    {" Woning / Aftrekposten", "DBGrid_AftrekPosten"},
    {" Woning / Algemeen", "DBEdit4"},
    {" Woning / Bijleenregeling", "DBEditBijleen_EWR_Verleden"},
    {"Woning overzicht", nullptr},
};

// The overview amounts that show "0" instead of an empty text once the page is entered; the two
// deductions are left as they are.
constexpr const char* zeroFilled[] = {"DBEdit20",    "DBEdit21", "DBEdit10", "DBLineEdit1", "DBEdit6", "DBEdit12",
                                      "DBLineEdit2", "DBEdit7",  "DBEdit8",  "DBEdit9",     "DBEdit16"};

constexpr const char* deleteQuestion = "Weet u zeker dat u de geselecteerde regel wilt verwijderen ?";
constexpr const char* notOnThisPage = "Deze functie werkt niet in dit scherm.";

}  // namespace

bool TFrm_Hoofd::savingReady() const {
    return binding_ && dataModule_ && binding_->opening().clientLookup() != entry::OpeningFlow::ClientLookup::Missing;
}

void TFrm_Hoofd::PageControl1Changing(QWidget*, bool&) {
    if (!savingReady()) return;
    entry::SavingFlow& saving = binding_->saving();
    try {
        saving.NoEmptyRecord(entry::HoofdGrid::AftrekPosten);
        saving.NoEmptyRecord(entry::HoofdGrid::Inkomsten);
        saving.saveAll();
        if (PageControl1->currentIndex() == EwForfait) dataModule_->runInkomstenTotals();
        if (PageControl1->currentIndex() == RenteKosten) dataModule_->runAftrekTotals();
    } catch (const entry::PendingTextRefused&) {
        // The refusal of the typed text has been shown; the page stays, with the text.
        throw;
    } catch (const entry::ChangedRowKept&) {
        // The user chose to keep an edit another desk's change refused: the page stays with it.
        throw;
    } catch (const std::exception& e) {
        dialogs_->warning(std::string("Fout: Pagecontrol Changing\n") + e.what());
        throw engine::SilentStop();
    }
}

void TFrm_Hoofd::PageControl1Change(QWidget*) {
    if (savingReady()) binding_->saving().saveAll();
    const int page = PageControl1->currentIndex();
    if (page < 0 || page > Overzicht) return;
    const PageEntry& entry = pageEntries[page];
    setWindowTitle(QString::fromUtf8(entry.caption));
    QWidget* focus = entry.focus ? control(QString::fromLatin1(entry.focus)) : PageControl1;
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    if (!dataModule_) return;
    // A table whose opening failed when the window was shown has no rows to move to or re-read.
    auto lastRow = [](engine::Dataset& table) {
        if (table.isOpen()) table.last();
    };
    if (page == EwForfait) lastRow(dataModule_->Tbl_WoningInkomsten);
    if (page == RenteKosten) lastRow(dataModule_->Tbl_Woningaftr);
    if (page == Overzicht) {
        if (dataModule_->Tbl_Totalen.isOpen()) dataModule_->Tbl_Totalen.refresh();
        zeroFillOverview();
    }
}

void TFrm_Hoofd::zeroFillOverview() {
    // Only what the amounts show: no field is written, and the next change of the record shows
    // the fields' own values again.
    for (const char* name : zeroFilled) {
        auto* amount = control<QLineEdit>(QString::fromLatin1(name));
        if (amount && amount->text().isEmpty()) amount->setText(QStringLiteral("0"));
    }
}

void TFrm_Hoofd::Nieuw1Click(QObject*) {
    if (!dataModule_) return;
    engine::Dataset* table = nullptr;
    switch (PageControl1->currentIndex()) {
    case Aandeel: table = &dataModule_->Tbl_Woningalg; break;
    case EwForfait: table = &dataModule_->Tbl_WoningInkomsten; break;
    case RenteKosten: table = &dataModule_->Tbl_Woningaftr; break;
    default: return;
    }
    // A row being edited is left as it is: neither posted nor dropped.
    if (table->isEditing()) return;
    // The shares are one row per client: a second one could never be stored, and the page would
    // show its empty fields in place of the client's shares until the window closed.
    if (table == &dataModule_->Tbl_Woningalg && table->isOpen() && table->recordCount() > 0) return;
    table->append();
}

void TFrm_Hoofd::SpeedButton1Click(QWidget*) {
    const int page = PageControl1->currentIndex();
    if (page == Aandeel || page == Bijleenregeling) {
        dialogs_->information(notOnThisPage);
        return;
    }
    if (!dataModule_ || (page != EwForfait && page != RenteKosten)) return;
    engine::Dataset& table = page == EwForfait ? dataModule_->Tbl_WoningInkomsten : dataModule_->Tbl_Woningaftr;
    if (!table.isOpen() || table.recordCount() == 0) return;
    if (!dialogs_->confirm(deleteQuestion)) return;
    // The totals are not run here: the delete marks them out of date, and the next trigger (such
    // as leaving the page) brings them up to date.
    table.deleteRecord();
    table.saveChanges();
    table.refresh();
}

void TFrm_Hoofd::Help1Click(QObject*) {
    // The help window is made only when it is shown: where the suite's help file opens, never.
    struct WhenShown : entry::ModuleHelp {
        TFrm_Hoofd& window;
        explicit WhenShown(TFrm_Hoofd& w) : window(w) {}
        void showModuleHelp(entry::HelpSection section) override { window.moduleHelp().showModuleHelp(section); }
    } help(*this);
    entry::openHelp(*platform_, help, entry::helpSectionOfPage(PageControl1->currentIndex()));
}

void TFrm_Hoofd::SpeedButton2Click(QWidget*) { entry::launchCalculator(*platform_, *dialogs_, "Calculator"); }

void TFrm_Hoofd::SpeedButton3Click(QWidget*) { entry::launchCalculator(*platform_, *dialogs_, "EuroCalc"); }

void TFrm_Hoofd::FormKeyDown(int& key, Qt::KeyboardModifiers) {
    const int pages = PageControl1->count();
    switch (key) {
    case Qt::Key_F1: Help1Click(nullptr); break;
    case Qt::Key_Up:
        // Posted, so that the focused control handles the key first (a grid moves up a row).
        QMetaObject::invokeMethod(
            this, [this] { guarded(this, [this] { focusNextTabStop(false); }); }, Qt::QueuedConnection);
        break;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        const int step = key == Qt::Key_PageDown ? 1 : pages - 1;
        // A change that leaving the page refused ends the key here.
        if (!PageControl1->selectPage((PageControl1->currentIndex() + step) % pages)) throw engine::SilentStop();
        break;
    }
    default: break;
    }
}

void TFrm_Hoofd::GTDBForm1GTOnActivate() {
    bool partner = false;
    // Before the client is open (or when it was not found) the window works for no partner.
    const engine::Field* fiscalPartner = dataModule_ ? dataModule_->Tbl_BelastingplichtigeFISCAAL_PARTNER : nullptr;
    if (fiscalPartner && dataModule_->Tbl_Belastingplichtige.isOpen()) partner = fiscalPartner->asText() == "J";
    const QColor color = partner ? QColor(0xFF, 0xFF, 0x00) : QColor(0xFF, 0x00, 0x00);
    toolBar_->setColor(color);
    paintToolBarTitle(partner ? QStringLiteral("BELASTINGPLICHTIGE & PARTNER") : QStringLiteral("BELASTINGPLICHTIGE"),
                      Qt::black);
}

void TFrm_Hoofd::paintToolBarTitle(const QString& title, const QColor& color) {
    toolBar_->clearTitle();
    toolBar_->repaint();
    QFont font = toolBar_->font();
    font.setPointSize(14);
    const QFontMetrics metrics(font);
    // One character's width (the title's first) between the title and the bar's right edge.
    const int x = toolBar_->width() - metrics.horizontalAdvance(title) - metrics.horizontalAdvance(title.front());
    const int y = toolBar_->height() / 4;
    toolBar_->drawTitle(title, font, color, QPoint(x, y));
}

}  // namespace woning::ui
