/*
 * Decides whether an error still needs telling by comparing its text with two lists, one for the
 * current action and one for the whole call.
 */
#include "entry/ShownErrors.h"

#include <algorithm>
#include <optional>

namespace woning::entry {

namespace {

std::optional<std::string> textOf(std::exception_ptr error) {
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::nullopt;
    }
}

// True when the text was not in the list; it is then.
bool add(std::vector<std::string>& texts, const std::string& text) {
    if (std::find(texts.begin(), texts.end(), text) != texts.end()) return false;
    texts.push_back(text);
    return true;
}

}  // namespace

bool ShownErrors::first(const std::exception& error) {
    const std::string text = error.what();
    // The result is ignored on purpose: a text already met in the call can still be new in this
    // action.
    add(call_, text);
    return add(action_, text);
}

bool ShownErrors::first(std::exception_ptr error) {
    const auto text = textOf(error);
    // Without a text there is nothing to compare or store.
    if (!text) return true;
    add(call_, *text);
    return add(action_, *text);
}

bool ShownErrors::firstInCall(std::exception_ptr error) {
    const auto text = textOf(error);
    return !text || add(call_, *text);
}

}  // namespace woning::entry
