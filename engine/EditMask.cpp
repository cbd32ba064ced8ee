/*
 * Turns an edit mask into a list of positions and fits typed or stored text to it. The constructor
 * splits the mask into pattern, save flag and blank character. apply cuts the text at the mask's
 * literals, matches each part with the data positions between them and builds the result, throwing
 * InputMaskError when they do not agree. The positions are rebuilt on each call, so they follow
 * the current separators in formatSettings.
 */
#include "engine/Errors.h"
#include "engine/Formats.h"
#include "engine/Text.h"

#include <vector>

namespace woning::engine {

namespace {

enum class CaseRule { Keep, Upper, Lower };

// One position of the mask: a place the user fills, or a literal shown (and maybe stored) as is.
struct Position {
    bool literal = false;
    char character = 0;  // the literal, or the mask character of a data position
    CaseRule caseRule = CaseRule::Keep;
    // Meaningful for data positions only: an escaped literal '0' would answer true as well. apply
    // asks it just of positions in its groups.
    bool required() const { return character == '0' || character == 'L' || character == 'A' || character == 'C'; }
};

bool isDataCharacter(char c) {
    switch (c) {
    case '0':
    case '9':
    case '#':
    case 'L':
    case 'l':
    case 'A':
    case 'a':
    case 'C':
    case 'c': return true;
    default: return false;
    }
}

std::vector<Position> positionsOf(const std::string& pattern) {
    std::vector<Position> positions;
    CaseRule caseRule = CaseRule::Keep;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '!') continue;
        // Must come before the single signs, or "<>" would be read as lower case followed by upper
        // case.
        if (c == '<' && i + 1 < pattern.size() && pattern[i + 1] == '>') {
            caseRule = CaseRule::Keep;
            ++i;
            continue;
        }
        if (c == '>' || c == '<') {
            caseRule = c == '>' ? CaseRule::Upper : CaseRule::Lower;
            continue;
        }
        Position p;
        p.caseRule = caseRule;
        // The escaped character is taken as it stands, so "\0" shows a zero and "\/" a slash
        // whatever the date separator. A backslash at the very end is a literal itself.
        if (c == '\\' && i + 1 < pattern.size()) {
            p.literal = true;
            p.character = pattern[++i];
        } else if (isDataCharacter(c)) {
            p.character = c;
        } else {
            p.literal = true;
            p.character = c == '/' ? formatSettings().dateSeparator : c == ':' ? formatSettings().timeSeparator : c;
        }
        positions.push_back(p);
    }
    return positions;
}

bool fits(const Position& p, char c) {
    switch (p.character) {
    case '0':
    case '9': return text::isDigit(c);
    case '#': return text::isDigit(c) || c == '+' || c == '-';
    case 'L':
    case 'l': return text::isAlpha(c);
    case 'A':
    case 'a': return text::isAlnum(c);
    // 'C' and 'c' accept any character.
    default: return true;
    }
}

char cased(const Position& p, char c) {
    if (p.caseRule == CaseRule::Upper) return text::upperAscii(c);
    if (p.caseRule == CaseRule::Lower) return text::lowerAscii(c);
    return c;
}

[[noreturn]] void incomplete() {
    throw InputMaskError("Ongeldige invoerwaarde. Gebruik de Esc-toets om de wijzigingen ongedaan te maken.");
}

// Date separators are typed in any of the usual forms; a stored date may carry any of them.
bool separates(const Position& literal, char c) {
    if (c == literal.character) return true;
    // Only a literal equal to the date separator gets this freedom; with '-' as separator, "1/2"
    // and "1.2" are cut as "1-2" is.
    const bool dateLike = literal.character == formatSettings().dateSeparator;
    return dateLike && (c == '-' || c == '/' || c == '.');
}

}  // namespace

EditMask::EditMask(std::string_view mask) {
    const std::string text(mask);
    const std::size_t first = text.find(';');
    pattern_ = text.substr(0, first);
    if (first == std::string::npos) return;
    const std::size_t second = text.find(';', first + 1);
    const std::string save =
        text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    // Only "0" turns saving off; an empty middle section, as in "00;;_", leaves it on.
    saveLiterals_ = save != "0";
    if (second != std::string::npos && second + 1 < text.size()) blank_ = text[second + 1];
}

std::string EditMask::emptyText() const {
    std::string text;
    // With '-' as date separator and '_' as blank, "00/00" gives "__-__".
    for (const Position& p : positionsOf(pattern_)) text += p.literal ? p.character : blank_;
    return text;
}

std::string EditMask::apply(std::string_view text) const {
    if (pattern_.empty()) return std::string(text);
    const std::vector<Position> positions = positionsOf(pattern_);
    // Groups of data positions between the literals; the text is cut at its separators to match.
    std::vector<std::vector<const Position*>> groups(1);
    // There is one group more than there are literals: groups[i] stands before literals[i], and
    // the last group has none after it. Two adjacent literals have an empty group between them.
    std::vector<const Position*> literals;
    for (const Position& p : positions) {
        if (p.literal) {
            literals.push_back(&p);
            groups.emplace_back();
        } else {
            groups.back().push_back(&p);
        }
    }
    std::vector<std::string> parts(1);
    for (char c : text) {
        const std::size_t index = parts.size() - 1;
        // Only the next expected literal can cut. This test precedes the one for blanks, so a
        // space that is a literal still separates.
        if (index < literals.size() && separates(*literals[index], c)) {
            parts.emplace_back();
            continue;
        }
        if (c == blank_ || c == ' ') continue;  // an open position
        parts.back() += c;
    }
    bool allOpen = true;
    for (const std::string& part : parts) allOpen = allOpen && part.empty();
    // Text with nothing but literals and blanks, such as "__-__", clears the field instead of
    // failing on its required positions.
    if (allOpen) return {};
    // Text without separators, such as "010113", fills the positions in order.
    if (parts.size() == 1 && groups.size() > 1) {
        std::size_t dataCount = 0;
        for (const auto& group : groups) dataCount += group.size();
        // The length must match exactly, since without separators nothing tells which position was
        // left open. For "00/00/00", "010113" is cut into "01", "01" and "13".
        if (parts[0].size() != dataCount) incomplete();
        std::vector<std::string> cut;
        std::size_t at = 0;
        for (const auto& group : groups) {
            cut.push_back(parts[0].substr(at, group.size()));
            at += group.size();
        }
        parts = cut;
    }
    if (parts.size() != groups.size()) incomplete();

    std::string result;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& group = groups[g];
        const std::string& part = parts[g];
        std::size_t required = 0;
        for (const Position* p : group) required += p->required() ? 1 : 0;
        if (part.size() < required || part.size() > group.size()) incomplete();
        // The open places are the leading optional positions ("90" takes "1" as "1"): the
        // characters are aligned to the right end of their group.
        std::size_t toLeaveOpen = group.size() - part.size();
        std::size_t next = 0;
        // The check above ensures enough optional positions to skip, so the loop uses up the part
        // exactly. For "099" and "12", one place stays open: '0' takes "1", the first '9' is
        // skipped and the second takes "2".
        for (const Position* p : group) {
            if (toLeaveOpen > 0 && !p->required()) {
                --toLeaveOpen;
                continue;
            }
            if (next >= part.size()) incomplete();
            const char c = part[next++];
            if (!fits(*p, c)) incomplete();
            result += cased(*p, c);
        }
        if (next != part.size()) incomplete();
        // With literals saved the result is "01-01-13", without them "010113".
        if (g < literals.size() && saveLiterals_) result += literals[g]->character;
    }
    return result;
}

}  // namespace woning::engine
