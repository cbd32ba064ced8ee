#pragma once

namespace woning::entry {

// Makes every text that Qt itself puts on the screen Dutch (the standard buttons of message
// boxes, the edit controls' context menu), whatever the user's locale: installs Qt's own Dutch
// translation ("qtbase_nl" from Qt's translations folder, Debian's qt6-translations-l10n) into
// the running application object, once per application object. A host that already installed
// it, or a second call, adds nothing. Returns false when there is no application object or the
// translation is not installed on this machine; Qt's English texts then remain.
bool installQtDutchTranslation();

}  // namespace woning::entry
