#pragma once

namespace woning::ui {

// Registers the module's resources (pictures, the help text) once; a static library's resource
// table is not linked in by itself. Safe to call from anywhere, any number of times.
void loadWoningResources();

}  // namespace woning::ui
