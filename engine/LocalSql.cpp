/*
 * Translates a statement in one pass from left to right, without parsing its grammar. The
 * character at pos_ picks a handler, which consumes one token, moves pos_ past it and appends the
 * result to out_. The only context is previousWord_: it decides whether the name that follows is a
 * table, so each handler must set, clear or deliberately keep it. Parameters and table names are
 * gathered along the way.
 */
#include "engine/LocalSql.h"

#include "engine/Errors.h"
#include "engine/Text.h"

#include <algorithm>

namespace woning::engine {

namespace {

bool isWordStart(char c) { return text::isAlpha(c) || c == '_'; }
bool isWordChar(char c) { return text::isAlnum(c) || c == '_'; }

// A statement keyword after which a name is a table.
bool introducesTable(std::string_view word) {
    return text::equalsIgnoreCase(word, "FROM") || text::equalsIgnoreCase(word, "UPDATE") ||
           text::equalsIgnoreCase(word, "INTO") || text::equalsIgnoreCase(word, "JOIN");
}

class Translator {
public:
    Translator(std::string_view text, const backend::Dialect& dialect) : in_(text), dialect_(dialect) {}

    TranslatedSql run() {
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (text::isSpace(c)) {
                out_.text += c;
                ++pos_;
            } else if (c == '-' && peek(1) == '-') {
                lineComment();
            } else if (c == '/' && peek(1) == '*') {
                blockComment();
            } else if (c == '"') {
                doubleQuoted();
            } else if (c == '\'' || c == '[' || c == '`') {
                passQuoted(c == '[' ? ']' : c);
            } else if (c == ':' && isWordStart(peek(1))) {
                parameter();
            } else if (isWordStart(c)) {
                word();
            } else {
                out_.text += c;
                ++pos_;
                // Punctuation ends the wait for a table name: after FROM ( comes no table but a
                // subquery. Digits outside a word and ?1 pass here too, one character at a time.
                previousWord_.clear();
            }
        }
        // Moves the result out, so a Translator serves for one run.
        return std::move(out_);
    }

private:
    // Past the end this gives '\0', which equals none of the characters looked for, so callers can
    // look ahead without checking the length.
    char peek(std::size_t ahead) const { return pos_ + ahead < in_.size() ? in_[pos_ + ahead] : '\0'; }

    [[noreturn]] void unterminated(std::size_t start) const {
        throw EngineError("Onafgesloten aanhalingsteken in SQL-opdracht bij positie " + std::to_string(start + 1) +
                          ": " + std::string(in_));
    }

    // Comments stay in the text (SQLite reads them); what they hold is neither literal nor parameter.
    void lineComment() {
        const std::size_t end = in_.find('\n', pos_);
        // Stops before the newline, which run then copies as a blank.
        const std::size_t stop = end == std::string_view::npos ? in_.size() : end;
        out_.text.append(in_.substr(pos_, stop - pos_));
        pos_ = stop;
    }

    void blockComment() {
        const std::size_t end = in_.find("*/", pos_ + 2);
        const std::size_t stop = end == std::string_view::npos ? in_.size() : end + 2;
        out_.text.append(in_.substr(pos_, stop - pos_));
        pos_ = stop;
    }

    // Reads a token quoted with `quote` from pos_, a doubled quote standing for one; returns its content.
    std::string readQuoted(char open, char close) {
        const std::size_t start = pos_;
        std::string content;
        ++pos_;
        for (;;) {
            if (pos_ >= in_.size()) unterminated(start);
            const char c = in_[pos_++];
            if (c == close) {
                // Doubling counts only where both marks are the same: 'it''s' yields it's, while a
                // bracketed name ends at its first ].
                if (open == close && pos_ < in_.size() && in_[pos_] == close) {
                    content += c;
                    ++pos_;
                    continue;
                }
                return content;
            }
            content += c;
        }
    }

    void passQuoted(char close) {
        const std::size_t start = pos_;
        const char open = in_[pos_];
        // Called to move pos_ past the token and to throw on a missing close; the text is copied
        // from the input instead, so doubled quotes stay doubled.
        readQuoted(open, close);
        out_.text.append(in_.substr(start, pos_ - start));
        previousWord_.clear();
    }

    void doubleQuoted() {
        std::string content = readQuoted('"', '"');
        if (introducesTable(previousWord_)) {
            content.resize(text::withoutDbExtension(content).size());
            // Recorded before the case is folded: for a lower-case dialect "Woning.db" puts Woning
            // in tables and "woning" in the text.
            addTable(content);
            out_.text += quoted(dialect_.lowerCaseNames ? text::lower(content) : content, '"');
        } else {
            // The content is escaped anew for its new quotes: "it's" becomes 'it''s', and "a""b"
            // becomes 'a"b'.
            out_.text += quoted(content, '\'');
        }
        previousWord_.clear();
    }

    static std::string quoted(const std::string& content, char quote) {
        std::string text(1, quote);
        for (char c : content) {
            text += c;
            if (c == quote) text += quote;
        }
        text += quote;
        return text;
    }

    void parameter() {
        const std::size_t start = ++pos_;
        while (pos_ < in_.size() && isWordChar(in_[pos_])) ++pos_;
        const std::string name = text::upper(in_.substr(start, pos_ - start));
        // :id and :ID share one entry, though each place in the text keeps its own :ID.
        if (std::find(out_.parameters.begin(), out_.parameters.end(), name) == out_.parameters.end())
            out_.parameters.push_back(name);
        out_.text += ':' + name;
        previousWord_.clear();
    }

    void word() {
        const std::size_t start = pos_;
        while (pos_ < in_.size() && isWordChar(in_[pos_])) ++pos_;
        const std::string_view text = in_.substr(start, pos_ - start);
        if (introducesTable(previousWord_)) {
            // An unquoted Woning.db would read as table "db" of schema "Woning".
            const bool dotDb = peek(0) == '.' && text::upperAscii(peek(1)) == 'D' && text::upperAscii(peek(2)) == 'B' &&
                               !isWordChar(peek(3));
            if (dotDb) pos_ += 3;
            addTable(std::string(text));
            out_.text.append(text);
            // Without this an alias would count as a table too: in FROM Klant K the K would be
            // recorded as well.
            previousWord_.clear();
            return;
        }
        out_.text.append(text);
        previousWord_ = std::string(text);
    }

    void addTable(const std::string& name) {
        // Woning and WONING are one table; the spelling met first is kept.
        for (const std::string& known : out_.tables)
            if (text::equalsIgnoreCase(known, name)) return;
        out_.tables.push_back(name);
    }

    // A view and a reference, not copies: the statement and the dialect must outlive the
    // Translator, as they do within translateLocalSql.
    std::string_view in_;
    const backend::Dialect& dialect_;
    std::size_t pos_ = 0;
    std::string previousWord_;  // the word just before, comments and blanks skipped
    TranslatedSql out_;
};

}  // namespace

TranslatedSql translateLocalSql(std::string_view statement, const backend::Dialect& dialect) {
    return Translator(statement, dialect).run();
}

}  // namespace woning::engine
