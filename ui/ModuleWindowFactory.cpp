/*
 * Hands its caller the main form as an owned ModuleWindow.
 */
#include "entry/ModuleWindow.h"
#include "ui/Hoofd.h"

#include <memory>

namespace woning::entry {

std::unique_ptr<ModuleWindow> createModuleWindow() { return std::make_unique<ui::TFrm_Hoofd>(); }

}  // namespace woning::entry
