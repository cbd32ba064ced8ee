#pragma once

#include <QString>
#include <QStringList>

namespace woning::ui {

// The lines the explanation area under a grid shows for the column the cursor is in. The fiscal
// year is the call state's (Belastingjaar, "2013").
QStringList dwellingExplanation(int column, const QString& fiscalYear);
// The cost grid's: for the two amount columns they depend on the category of the current line
// (0 for a line without one); no line at all for the amount column of a line without category.
QStringList costExplanation(int column, int category);

}  // namespace woning::ui
