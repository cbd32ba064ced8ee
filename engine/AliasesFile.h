#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace woning::engine {

// The value forms of an aliases file. A value is read without the blanks around it, so a value
// that has blanks (or tabs) at either end, or that holds a double quote, is written in double
// quotes with every quote inside doubled: PATH="/data/sp " names the folder "sp " and not "sp".
// A plain value is written as it is, as a person would type it.

// The value as it goes after "KEY=".
std::string aliasValueText(std::string_view value);

// The value a line's text after '=' stands for (blanks around it already dropped by the caller).
// A quoted value gives back exactly what aliasValueText was given; a value quoted in another way
// (an older file: quotes around it, none doubled inside) loses its outer quotes, as before.
std::string readAliasValue(std::string_view text);

// Writes [section] with its keys to file as a whole: into a new file beside it that is then
// renamed over it, so a program that reads the file at any moment sees the old or the new one,
// never a part. Creates the file's folder when missing. Throws std::runtime_error naming the file
// when it cannot be written, and for a value with a line break (it would end the value early and
// start a key of its own).
void writeAliasesSection(const std::filesystem::path& file, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& keys);

}  // namespace woning::engine
