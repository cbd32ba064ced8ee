#pragma once

#include "entry/ModuleHelp.h"

#include <QDialog>
#include <QRect>

#include <functional>
#include <vector>

class QTextBrowser;

namespace woning::ui {

// The module's own help: the Dutch help text built into the library, in a window of its own
// beside the main window (its parent), which stays usable while the main window runs modally.
// It is made once and kept; every request places it where it hides least of the fields of the
// page the user is on, scrolls it to the section asked for and raises it, and leaves the focus
// where the user was: the help is read beside the work, not typed in.
class ModuleHelpWindow : public QDialog, public entry::ModuleHelp {
    Q_OBJECT
public:
    // Where the help text lies among the module's resources.
    static constexpr const char* textUrl = "qrc:/help/eigen-woning.html";

    explicit ModuleHelpWindow(QWidget* parent);

    void showModuleHelp(entry::HelpSection section) override;
    // The global rectangles of the fields of the page the user is on, read at every request.
    void setFieldsOfPage(std::function<std::vector<QRect>()> fields) { fields_ = std::move(fields); }

    QTextBrowser* browser() const { return browser_; }
    // The anchor the help was last opened at.
    QString section() const { return section_; }

private:
    void sizeForScreen();
    void placeBesideParent();

    QTextBrowser* browser_ = nullptr;
    QString section_;
    bool sized_ = false;
    std::function<std::vector<QRect>()> fields_;
};

}  // namespace woning::ui
