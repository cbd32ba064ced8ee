/*
 * Runs one SQL text at a time against the database behind an alias, with parameters and columns
 * looked up by name without regard to case. Lines and parameter values are collected first; open()
 * then prepares, binds and fetches the first row, after which eof(), value() and next() walk the
 * result, while execSql() runs the statement and closes again. Changing the text or the alias
 * closes the query. Prepared statements and parameter values outlive close(), so a repeated run
 * needs only new values.
 */
#include "engine/Query.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/LocalSql.h"
#include "engine/Session.h"
#include "engine/Text.h"

namespace woning::engine {

namespace {

// Drops one leading colon, so ":id", "id" and "ID" reach the same entry.
std::string upperName(std::string_view name) {
    if (!name.empty() && name.front() == ':') name.remove_prefix(1);
    return text::upper(name);
}

}  // namespace

struct Query::Impl {
    struct Prepared {
        TranslatedSql translated;
        Statement statement;
        std::map<std::string, int> columns;  // upper-case name -> column
    };
    // Declared before cache, so destruction releases the statements first and this hold on the
    // database after them.
    std::shared_ptr<Database> db;
    std::map<std::string, Prepared> cache;  // by the statement text as written
    std::map<std::string, Value> params;    // by upper-case name
    // Points into cache or is null. Map entries stay in place when others are added, so only
    // clearing the cache could leave it dangling; setAlias() closes first.
    Prepared* current = nullptr;
    bool rowAvailable = false;

    // Translated and prepared once per text; later runs only rebind.
    void prepare(Database& database, const std::string& text) {
        auto it = cache.find(text);
        if (it == cache.end()) {
            TranslatedSql translated = translateLocalSql(text, database.dialect());
            Statement statement = database.prepareCached(translated.text);
            std::map<std::string, int> names;
            // emplace keeps the first of equal names: with columns a and A, "A" reads column 0.
            for (int i = 0; i < statement.columnCount(); ++i) names.emplace(upperName(statement.columnName(i)), i);
            it = cache.emplace(text, Prepared{std::move(translated), std::move(statement), std::move(names)}).first;
        }
        current = &it->second;
    }

    // Every parameter the text names needs a value, and its name must arrive in upper case, as
    // params holds them. Values the text does not name are ignored.
    void bindParameters(const std::string& queryName) {
        Statement& st = current->statement;
        st.reset();
        for (const auto& name : current->translated.parameters) {
            auto value = params.find(name);
            if (value == params.end()) throw EngineError(queryName + ": parameter " + name + " heeft geen waarde");
            st.bind(":" + name, value->second);
        }
    }
};

Query::Query(std::string componentName) : name_(std::move(componentName)), impl_(std::make_unique<Impl>()) {}

Query::~Query() { close(); }

void Query::setAlias(std::string alias) {
    if (alias == alias_) return;
    close();
    // Statements belong to the connection they were prepared on.
    impl_->cache.clear();
    impl_->db.reset();
    alias_ = std::move(alias);
}

void Query::clearSql() {
    close();
    lines_.clear();
}

void Query::addSql(std::string line) {
    close();
    lines_.push_back(std::move(line));
}

std::string Query::sqlText() const {
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // A newline between lines keeps a -- comment from swallowing the next line.
        if (i > 0) text += '\n';
        text += lines_[i];
    }
    return text;
}

void Query::setParamInteger(std::string_view name, std::int64_t value) { setParam(name, Value(value)); }

void Query::setParamCurrency(std::string_view name, Currency value) { setParam(name, Value(value)); }

void Query::setParam(std::string_view name, const Value& value) { impl_->params[upperName(name)] = value; }

Database& Query::database() {
    if (!impl_->db) impl_->db = Session::instance().database(alias_);
    return *impl_->db;
}

void Query::open() {
    close();
    Database& db = database();
    impl_->prepare(db, sqlText());
    impl_->bindParameters(name_);
    impl_->rowAvailable = impl_->current->statement.step();
    // Set last: if anything above throws, eof() stays true and value() reports a closed query.
    open_ = true;
}

void Query::close() {
    if (impl_->current) impl_->current->statement.reset();
    impl_->current = nullptr;
    impl_->rowAvailable = false;
    open_ = false;
}

bool Query::eof() const { return !open_ || !impl_->rowAvailable; }

void Query::next() {
    if (!open_ || !impl_->rowAvailable) return;
    impl_->rowAvailable = impl_->current->statement.step();
}

// An unknown column throws even when the result is empty; a known one without a current row gives
// a default Value.
Value Query::value(std::string_view column) const {
    if (!open_) throw ModuleError(name_ + ": query is gesloten");
    auto it = impl_->current->columns.find(upperName(column));
    if (it == impl_->current->columns.end())
        throw ModuleError(name_ + ": veld '" + std::string(column) + "' niet gevonden");
    if (!impl_->rowAvailable) return Value();
    return impl_->current->statement.column(it->second);
}

Currency Query::asCurrency(std::string_view column) const {
    Value v = coerceToKind(value(column), FieldKind::Money);
    return engine::isNull(v) ? Currency() : std::get<Currency>(v);
}

bool Query::isNull(std::string_view column) const { return engine::isNull(value(column)); }

int Query::execSql() {
    close();
    Database& db = database();
    impl_->prepare(db, sqlText());
    impl_->bindParameters(name_);
    const int changed = impl_->current->statement.exec();
    close();
    return changed;
}

}  // namespace woning::engine
