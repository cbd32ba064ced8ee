#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace woning::engine {

// Why SQLite could not write the file for this user, in words for a message ("u hebt geen
// schrijfrecht op het bestand"); nullopt when a write can succeed. SQLite makes its -wal and -shm
// files beside the database, so the folder counts as long as they are not there yet.
std::optional<std::string> whyNotWritable(const std::filesystem::path& file);
// The same as one sentence for the user, naming the file, why and what to do: "Databasebestand X
// kan niet worden beschreven: ...; vraag schrijfrecht of ...".
std::optional<std::string> notWritableMessage(const std::filesystem::path& file);

}  // namespace woning::engine
