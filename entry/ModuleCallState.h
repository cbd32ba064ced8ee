#pragma once

#include "data/CallState.h"

namespace woning::entry {

// The module-wide call state: written by GetWoning at every call, read by the data module and
// the window of the latest call. Lives as long as the library is loaded.
data::CallState& callState();

}  // namespace woning::entry
