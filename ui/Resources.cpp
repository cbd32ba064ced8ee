#include "ui/Resources.h"

#include <QtGlobal>

// The resource initialiser lives outside any namespace, as Q_INIT_RESOURCE requires.
static void initWoningResources() { Q_INIT_RESOURCE(Woning); }

namespace woning::ui {

void loadWoningResources() {
    static const bool loaded = (initWoningResources(), true);
    (void)loaded;
}

}  // namespace woning::ui
