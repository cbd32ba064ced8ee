#pragma once

#include <QString>

namespace woning::ui {

// What a status bar's name panel shows for the call's declarant kind (1 the declarant, 2 the
// partner): panel 1 one blank and that person's name, panel 2 " Bel.plichtige" or " Partner".
// Empty (nothing is drawn) for any other kind or panel.
QString namePanelText(int aangever, int panel, const QString& declarantName, const QString& partnerName);

}  // namespace woning::ui
