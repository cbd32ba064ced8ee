#pragma once

namespace woning::entry {

// The window's pages, in their order; the module's own help has a section for each.
enum class HelpSection { EwForfait, RenteKosten, Aandeel, Bijleenregeling, Overzicht };

// The name of the section's anchor in the help text ("ew-forfait", "rente-kosten", "aandeel",
// "bijleenregeling", "overzicht"); the text and this list are kept together by a test.
const char* helpAnchor(HelpSection section);

// The section of the page at that index of the window, EwForfait for an index outside the pages.
HelpSection helpSectionOfPage(int pageIndex);

// The help that ships with the module, shown by the window layer in a window of its own; used
// where the suite's help file is not there.
class ModuleHelp {
public:
    virtual ~ModuleHelp() = default;
    // Shows the help, scrolled to the section, and brings it to the front.
    virtual void showModuleHelp(HelpSection section) = 0;
};

}  // namespace woning::entry
