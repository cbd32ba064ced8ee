#pragma once

#include "entry/ModuleHelp.h"

#include <QDialog>

class QTextBrowser;

namespace woning::ui {

// The module's own help: the Dutch help text built into the library, in a window of its own
// beside the main window (its parent), which stays usable while the main window runs modally.
// It is made once and kept; every request scrolls it to the section asked for and raises it.
class ModuleHelpWindow : public QDialog, public entry::ModuleHelp {
    Q_OBJECT
public:
    // Where the help text lies among the module's resources.
    static constexpr const char* textUrl = "qrc:/help/eigen-woning.html";

    explicit ModuleHelpWindow(QWidget* parent);

    void showModuleHelp(entry::HelpSection section) override;

    QTextBrowser* browser() const { return browser_; }
    // The anchor the help was last opened at.
    QString section() const { return section_; }

private:
    void placeBesideParent();

    QTextBrowser* browser_ = nullptr;
    QString section_;
    bool placed_ = false;
};

}  // namespace woning::ui
