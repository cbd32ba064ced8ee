#pragma once

#include "entry/GetWoning.h"

namespace woning::testing {

// GetWoning of the built module library, loaded once per process as the suite's host loads it
// (never unloaded). Null when the library cannot be loaded.
GetWoningFunction builtGetWoning();

// Resident set size of this process in bytes, and its open file descriptors (Linux /proc).
long residentBytes();
int openDescriptors();

}  // namespace woning::testing
