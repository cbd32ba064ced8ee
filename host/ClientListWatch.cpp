#include "host/ClientListWatch.h"

#include "engine/Database.h"

#include <exception>
#include <variant>

namespace woning::host {

ClientListWatch::ClientListWatch(std::shared_ptr<engine::Database> db)
    : db_(std::move(db)), watching_(!db_->onServer()) {
    if (watching_) last_ = read();
}

std::optional<std::int64_t> ClientListWatch::read() const {
    try {
        auto query = db_->prepare("PRAGMA data_version");
        if (!query.step()) return std::nullopt;
        const auto value = query.column(0);
        if (const auto* version = std::get_if<std::int64_t>(&value)) return *version;
    } catch (const std::exception&) {
        // Busy or gone for a moment: the list stays as it is until the next look.
    }
    return std::nullopt;
}

bool ClientListWatch::changed() {
    if (!watching_) return false;
    const auto now = read();
    if (!now) return false;
    // A first answer after the database could not answer at the start only sets the mark.
    const bool moved = last_ && *now != *last_;
    last_ = now;
    return moved;
}

}  // namespace woning::host
