#pragma once

#include <exception>
#include <string>

namespace woning::ui {

// The message of an error as the standard error display shows it: the error's own text, with a
// full stop appended when its last character has a code above that of the full stop ("zijn"
// becomes "zijn.", "?" becomes "?.", a text ending in a blank or a full stop stays). An error that
// is no std::exception reads as an unknown error.
std::string standardErrorText(std::exception_ptr error);

// The same rule on a plain text (UTF-8; the last character, not the last byte, counts).
std::string withFullStop(const std::string& message);

}  // namespace woning::ui
