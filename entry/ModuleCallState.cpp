#include "entry/ModuleCallState.h"

namespace woning::entry {

data::CallState& callState() {
    // A plain value without destructor side effects, so it is safe at any point of unloading.
    static data::CallState state;
    return state;
}

}  // namespace woning::entry
