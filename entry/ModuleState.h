#pragma once

namespace woning::data {
class TDataModule1;
}

namespace woning::entry {

class ModuleWindow;

// The window and the data module of the latest call of GetWoning (null before the first call).
// Both objects are owned by the module's lifetime registry and stay alive, hidden, until the next
// call begins, which frees them and clears these references first; they are never used to free
// anything themselves.
inline ModuleWindow* Frm_Hoofd = nullptr;
inline data::TDataModule1* DataModule1 = nullptr;

}  // namespace woning::entry
