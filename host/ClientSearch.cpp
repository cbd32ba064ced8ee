#include "host/ClientSearch.h"

#include "engine/Database.h"
#include "host/schema/Schema.h"

#include <limits>

namespace woning::host {

namespace {

using engine::Value;

constexpr const char* Columns = "SELECT ID, CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER FROM Belplichtige ";

// The trigram index finds nothing for fewer than three characters: a search that short is
// answered by the pieces of the names instead.
bool longEnoughForTrigrams(std::string_view text) {
    int characters = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return characters >= 3;
}

// The text as one FTS5 string: every character plain, a double quote doubled.
std::string ftsPhrase(std::string_view text) {
    std::string phrase = "\"";
    for (const char c : text) {
        if (c == '"') phrase += '"';
        phrase += c;
    }
    return phrase + '"';
}

// A LIKE pattern that holds the text anywhere, '%', '_' and the escape itself plain.
std::string containsPattern(std::string_view text) {
    std::string pattern = "%";
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '!') pattern += '!';
        pattern += c;
    }
    return pattern + '%';
}

// One arm a range, each its own seek on the primary key in ID order and its own page: SQLite
// plans an OR of ranges beside "ID > ? ORDER BY ID LIMIT ?" as one scan of every client.
std::string idRangeArms(std::string_view search, const char* beyond, const char* order, const Value& after,
                        const Value& pageSize, std::vector<Value>& parameters) {
    std::string arms;
    for (const auto& [low, high] : idPrefixRanges(search)) {
        arms += std::string(" UNION ALL SELECT ID FROM (SELECT ID FROM Belplichtige WHERE ID ") + beyond +
                " ? AND ID BETWEEN ? AND ? ORDER BY ID" + order + " LIMIT ?) AS range" + std::to_string(arms.size());
        parameters.insert(parameters.end(), {after, Value(low), Value(high), pageSize});
    }
    return arms;
}

}  // namespace

std::vector<std::pair<std::int64_t, std::int64_t>> idPrefixRanges(std::string_view prefix) {
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();
    const bool negative = !prefix.empty() && prefix.front() == '-';
    const std::string_view digits = negative ? prefix.substr(1) : prefix;
    if (negative && digits.empty()) return {{Min, -1}};
    if (digits.empty() || digits.size() > 19) return {};
    for (const char c : digits)
        if (c < '0' || c > '9') return {};
    if (digits.front() == '0') {
        if (digits.size() == 1 && !negative) ranges.emplace_back(0, 0);
        return ranges;
    }
    // Magnitudes as unsigned: the most negative ID has one more than the largest positive one.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(Max);
    std::uint64_t value = 0;
    for (const char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > limit) return {};
    for (std::uint64_t scale = 1;; scale *= 10) {
        const std::uint64_t low = value * scale;
        const std::uint64_t high = low + scale - 1 > limit || low + scale - 1 < low ? limit : low + scale - 1;
        if (negative) {
            const auto magnitude = [](std::uint64_t m) {
                return m == (std::uint64_t{1} << 63) ? Min : -static_cast<std::int64_t>(m);
            };
            ranges.emplace_back(magnitude(high), magnitude(low));
        } else {
            ranges.emplace_back(static_cast<std::int64_t>(low), static_cast<std::int64_t>(high));
        }
        // The next, ten times longer IDs start beyond the limit, or their scale would overflow.
        if (value > limit / (scale * 10) || scale > limit / 10) break;
    }
    return ranges;
}

ClientSearch clientSearchFor(engine::Database& db, std::int64_t boundId, int limit, const std::string& search,
                             PageSide side) {
    ClientSearch out;
    const Value after(boundId);
    const Value pageSize(static_cast<std::int64_t>(limit));
    const char* beyond = side == PageSide::After ? ">" : "<";
    const char* order = side == PageSide::After ? "" : " DESC";
    if (search.empty()) {
        out.sql = std::string(Columns) + "WHERE ID " + beyond + " ? ORDER BY ID" + order + " LIMIT ?";
        out.parameters = {after, pageSize};
        return out;
    }
    // Each arm stops at a page of its own, in ID order, so a search that matches every client
    // costs one page, not the whole index or table.
    std::string names;
    const bool trigrams = longEnoughForTrigrams(search);
    if (!db.onServer() && !trigrams && hasShortSearchIndex(db)) {
        // The pieces say which clients may hold the text; the names themselves decide (a piece
        // may be left behind, Schema.h says when). "lang" stands for the names too long to be cut.
        const Value pattern(containsPattern(search));
        const auto piecesArm = [&](const char* word, const char* name) {
            out.parameters.insert(out.parameters.end(), {after, pattern, pattern, pageSize});
            return std::string("SELECT ID FROM (SELECT Belplichtige_Zoek_Kort.rowid AS ID FROM Belplichtige_Zoek_Kort "
                               "CROSS JOIN Belplichtige AS naam ON naam.ID = Belplichtige_Zoek_Kort.rowid WHERE "
                               "Belplichtige_Zoek_Kort MATCH ") +
                   word + " AND Belplichtige_Zoek_Kort.rowid " + beyond +
                   " ? AND (naam.CORRESP_NAAM LIKE ? ESCAPE '!' OR naam.P_NAAM LIKE ? ESCAPE '!') ORDER BY "
                   "Belplichtige_Zoek_Kort.rowid" +
                   order + " LIMIT ?) AS " + name;
        };
        out.parameters.emplace_back(search);
        names = piecesArm("('\"' || hex(lower(?)) || '\"')", "pieces");
        names += " UNION ALL " + piecesArm("'lang'", "long");
    } else if (db.onServer() && !trigrams && hasShortSearchIndex(db)) {
        // The index's pieces say which clients may hold the text, ILIKE decides, as it does
        // without them. The planner takes ILIKE's share of the names as independent of the
        // pieces' and expects a common piece to be rare: it then reads every holder through the
        // index (and starts a worker) and sorts them, 8-13 ms for "12" or "ja" at 300,000 clients,
        // where reading in ID order stops at a page (3-5 ms). COALESCE, the same in a WHERE, hides
        // ILIKE from that estimate.
        names = std::string("SELECT ID FROM (SELECT ID FROM Belplichtige WHERE ID ") + beyond +
                " ? AND Belplichtige_Zoek_Delen(CORRESP_NAAM, P_NAAM) @> ARRAY[lower(CAST(? AS text))] AND "
                "COALESCE(CORRESP_NAAM ILIKE ? ESCAPE '!' OR P_NAAM ILIKE ? ESCAPE '!', FALSE) ORDER BY ID" +
                order + " LIMIT ?) AS names";
        const Value pattern(containsPattern(search));
        out.parameters = {after, Value(search), pattern, pattern, pageSize};
    } else if (!db.onServer() && trigrams && hasClientSearchIndex(db)) {
        names = std::string("SELECT rowid FROM (SELECT rowid FROM Belplichtige_Zoek WHERE Belplichtige_Zoek MATCH ? "
                            "AND rowid ") +
                beyond + " ? ORDER BY rowid" + order + " LIMIT ?) AS names";
        out.parameters = {Value(ftsPhrase(search)), after, pageSize};
    } else {
        // SQLite's LIKE folds A to Z by itself; the server's ILIKE folds as its locale does, and is
        // what pg_trgm's indexes answer.
        const char* like = db.onServer() ? " ILIKE " : " LIKE ";
        names = std::string("SELECT ID FROM (SELECT ID FROM Belplichtige WHERE ID ") + beyond + " ? AND (CORRESP_NAAM" +
                like + "? ESCAPE '!' OR P_NAAM" + like + "? ESCAPE '!') ORDER BY ID" + order + " LIMIT ?) AS names";
        const Value pattern(containsPattern(search));
        out.parameters = {after, pattern, pattern, pageSize};
    }
    out.sql = std::string(Columns) + "WHERE ID IN (" + names +
              idRangeArms(search, beyond, order, after, pageSize, out.parameters) + ") ORDER BY ID" + order +
              " LIMIT ?";
    out.parameters.push_back(pageSize);
    return out;
}

}  // namespace woning::host
