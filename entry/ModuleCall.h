#pragma once

#include "data/CallState.h"

#include <memory>

namespace woning::entry {

class ModuleWindow;

// Makes the window of a call; GetWoning passes createModuleWindow (ModuleWindow.h). Taking it as an
// argument keeps the entry layer free of a link-time reference to the window layer.
using WindowFactory = std::unique_ptr<ModuleWindow> (*)();

// One call of the module with its arguments (already copied out of the host's memory), in this
// order: free the previous call's window and data module; create the window (its FormCreate runs
// inside); create the data module and run its DataModuleCreate; store the call state; attach the
// data module to the window; run the window modally and return its result. The window and the
// data module are handed to the module's lifetime registry the moment they exist, so they stay
// alive, hidden, until the next call (or the application object) frees them, also when a later
// step fails.
//
// Throws ModuleRefused (ModuleLifetime.h) when the process cannot host the window, and whatever
// a step throws; GetWoning turns every error into result 2. A call while a window of an earlier
// call still runs is refused: it would overwrite the call state the open window works with.
int runModuleCall(const data::CallState& call, WindowFactory createWindow);

}  // namespace woning::entry
