#include "engine/AliasesFile.h"

#include "engine/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace woning::engine {

namespace fs = std::filesystem;

std::string aliasValueText(std::string_view value) {
    // An empty value counts as plain and is written as nothing after the equals sign.
    const bool plain = value.find('"') == std::string_view::npos && text::trimmed(value).size() == value.size();
    if (plain) return std::string(value);
    std::string quoted = "\"";
    for (char c : value) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + '"';
}

std::string readAliasValue(std::string_view text) {
    // A lone quote is too short to be a quoted value and is returned unchanged.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::string(text);
    std::string value;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != '"') {
            value += text[i];
            continue;
        }
        // Inside the quotes a quote stands only doubled; any other is an older file's text.
        if (i + 2 >= text.size() || text[i + 1] != '"') return std::string(text.substr(1, text.size() - 2));
        // For "a""b" the a is copied, the pair at positions 2 and 3 adds one quote, the extra step
        // skips position 3, and b follows: a"b.
        value += '"';
        ++i;
    }
    return value;
}

namespace {

void writeAll(int fd, std::string_view data, const fs::path& file) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        // A signal can interrupt the call before anything is written; the same bytes are then
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw std::runtime_error("Kan aliasbestand niet schrijven: " + file.string() + ": " + std::strerror(errno));
        // write may take fewer bytes than offered, so the loop continues with what is left.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

void writeAliasesSection(const fs::path& file, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string contents = "[" + std::string(section) + "]\n";
    for (const auto& [key, value] : keys) {
        if (value.find_first_of("\r\n") != std::string::npos)
            throw std::runtime_error("Ongeldige waarde voor " + key +
                                     " in het aliasbestand: er staat een regeleinde in");
        contents += key + "=" + aliasValueText(value) + "\n";
    }
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::string temporary = file.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw std::runtime_error("Kan aliasbestand niet schrijven: " + file.string() + ": " + std::strerror(errno));
    bool closed = false;
    try {
        writeAll(fd, contents, file);
        if (::fsync(fd) != 0)
            throw std::runtime_error("Kan aliasbestand niet schrijven: " + file.string() + ": " + std::strerror(errno));
        // A failed close (a lost write on a network disk) has released the descriptor all the
        // same; closing it again would close whatever was opened under its number meanwhile.
        closed = true;
        if (::close(fd) != 0)
            throw std::runtime_error("Kan aliasbestand niet schrijven: " + file.string() + ": " + std::strerror(errno));
    } catch (...) {
        if (!closed) ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    // mkstemp makes the file private; an aliases file is as readable as any other configuration.
    ::chmod(temporary.c_str(), 0644);
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        ::unlink(temporary.c_str());
        throw std::runtime_error("Kan aliasbestand niet schrijven: " + file.string() + ": " + ec.message());
    }
}

}  // namespace woning::engine
