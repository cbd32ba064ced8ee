/*
 * Maps a page index to its help section and a section to its anchor name.
 */
#include "entry/ModuleHelp.h"

namespace woning::entry {

const char* helpAnchor(HelpSection section) {
    switch (section) {
    case HelpSection::EwForfait: return "ew-forfait";
    case HelpSection::RenteKosten: return "rente-kosten";
    case HelpSection::Aandeel: return "aandeel";
    case HelpSection::Bijleenregeling: return "bijleenregeling";
    case HelpSection::Overzicht: return "overzicht";
    }
    return "ew-forfait";
}

HelpSection helpSectionOfPage(int pageIndex) {
    // Overzicht must stay the last enumerator, since it bounds the cast: 4 gives Overzicht, 5
    // falls back to EwForfait.
    if (pageIndex < 0 || pageIndex > static_cast<int>(HelpSection::Overzicht)) return HelpSection::EwForfait;
    return static_cast<HelpSection>(pageIndex);
}

}  // namespace woning::entry
