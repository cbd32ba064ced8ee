#include "entry/ShownErrors.h"

#include <algorithm>

namespace woning::entry {

bool ShownErrors::first(const std::exception& error) {
    std::string text = error.what();
    if (std::find(shown_.begin(), shown_.end(), text) != shown_.end()) return false;
    shown_.push_back(std::move(text));
    return true;
}

bool ShownErrors::first(std::exception_ptr error) {
    if (!error) return true;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return first(e);
    } catch (...) {
        return true;
    }
}

}  // namespace woning::entry
