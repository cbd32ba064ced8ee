#pragma once

#include <cstdint>

namespace woning::engine {

// The operating system's id of the running process; it changes in a child after fork(), which is
// how the engine tells inherited connections from its own.
std::int64_t currentProcessId();

}  // namespace woning::engine
