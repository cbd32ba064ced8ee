#pragma once

// The module-wide constants, as the entry layer names them.
#include "data/Constants.h"

namespace woning::entry {

using data::DatabaseAlias;
using data::FiscalYear;
using data::RegistryKey;

}  // namespace woning::entry
