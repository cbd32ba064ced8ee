/*
 * Turns an exception into display text by rethrowing it to reach its message; a null pointer and
 * an exception outside std::exception both give the same fallback, "Onbekende fout.", full stop
 * included.
 */
#include "ui/ErrorText.h"

#include <QString>

namespace woning::ui {

std::string withFullStop(const std::string& message) {
    const QString text = QString::fromStdString(message);
    if (text.isEmpty() || text.back().unicode() <= u'.') return message;
    return message + ".";
}

std::string standardErrorText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
        return withFullStop("Onbekende fout");
    } catch (const std::exception& e) {
        return withFullStop(e.what());
    } catch (...) {
        return withFullStop("Onbekende fout");
    }
}

}  // namespace woning::ui
