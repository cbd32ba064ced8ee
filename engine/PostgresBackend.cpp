#include "engine/PostgresBackend.h"

#include "engine/Errors.h"
#include "engine/Text.h"

#include <libpq-fe.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace woning::engine::backend {

namespace {

// Type identifiers of the server's built-in types (pg_type.oid; fixed across versions).
constexpr Oid BoolOid = 16, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, Float4Oid = 700, Float8Oid = 701, DateOid = 1082,
              NumericOid = 1700;

// EngineError carries SQLite's result codes, which the host reads to tell a failure of the
// database as a whole from one of a row's data; a server's failures get the code of their kind.
constexpr int BusyCode = 5, ReadOnlyCode = 8, IoErrorCode = 10, FullCode = 13, CantOpenCode = 14, AuthCode = 23;

int engineCode(const std::string& sqlState) {
    if (sqlState == "55P03" || sqlState == "40P01" || sqlState == "40001") return BusyCode;
    if (sqlState == "53100") return FullCode;
    if (sqlState == "25006") return ReadOnlyCode;
    if (sqlState.rfind("28", 0) == 0) return AuthCode;
    if (sqlState == "3D000") return CantOpenCode;
    return 0;
}

struct ResultDeleter {
    void operator()(PGresult* result) const noexcept { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The server's text on one line: its detail and context lines ("CONTEXT: while updating tuple
// ...") follow after "; ", so a message the host prints as one line stays one.
std::string trimmedMessage(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::string line;
    for (char c : text) {
        if (c == '\n')
            line += "; ";
        else
            line += c;
    }
    return line;
}

// An exact decimal of the server as an amount when it has at most four decimals, else as a
// floating-point number (an average, say); "NaN" stays text, which no figure is formed from, and
// so does a value beyond the range of an amount, so that a message quotes it as stored
// (999999999999999.9999, which a double would round to 1e+15).
Value numericValue(const char* text) {
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    std::int64_t whole = 0;
    int digits = 0;
    while (text::isDigit(*p)) {
        if (whole > (INT64_MAX - 9) / 10) return Value(std::string(text));
        whole = whole * 10 + (*p++ - '0');
        ++digits;
    }
    std::int64_t fraction = 0;
    int decimals = 0;
    if (*p == '.') {
        ++p;
        while (text::isDigit(*p)) {
            if (decimals == 4) {
                if (*p != '0') return Value(std::strtod(text, nullptr));
                ++p;
                continue;
            }
            fraction = fraction * 10 + (*p++ - '0');
            ++decimals;
        }
    }
    if (*p != '\0' || (digits == 0 && decimals == 0)) return Value(std::string(text));
    for (; decimals < 4; ++decimals) fraction *= 10;
    if (whole > (INT64_MAX - fraction) / Currency::Scale) return Value(std::string(text));
    const std::int64_t ticks = whole * Currency::Scale + fraction;
    return Value(Currency::fromRaw(negative ? -ticks : ticks));
}

std::string doubleText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// The engine writes ?N, ? and :NAME; the server reads $N. Quoted text, quoted names and
// comments pass unchanged. Names get one number each, in order of first appearance.
struct Placeholders {
    std::string text;
    std::vector<std::string> names;  // by number - 1; empty for a numbered one
    int count = 0;
};

Placeholders rewritePlaceholders(std::string_view in) {
    Placeholders out;
    int sequential = 0;
    std::size_t i = 0;
    auto take = [&](int number) {
        out.text += '$' + std::to_string(number);
        if (number > out.count) out.count = number;
        if (static_cast<int>(out.names.size()) < number) out.names.resize(number);
    };
    while (i < in.size()) {
        const char c = in[i];
        if (c == '\'' || c == '"') {
            std::size_t end = i + 1;
            while (end < in.size() && !(in[end] == c && (end + 1 >= in.size() || in[end + 1] != c))) {
                if (in[end] == c) ++end;
                ++end;
            }
            out.text.append(in.substr(i, end + 1 - i));
            i = end + 1;
        } else if (c == '-' && i + 1 < in.size() && in[i + 1] == '-') {
            std::size_t end = in.find('\n', i);
            if (end == std::string_view::npos) end = in.size();
            out.text.append(in.substr(i, end - i));
            i = end;
        } else if (c == '?') {
            std::size_t end = i + 1;
            while (end < in.size() && text::isDigit(in[end])) ++end;
            int number = end > i + 1 ? std::atoi(std::string(in.substr(i + 1, end - i - 1)).c_str()) : ++sequential;
            take(number);
            i = end;
        } else if (c == ':' && i + 1 < in.size() && (text::isAlpha(in[i + 1]) || in[i + 1] == '_') &&
                   (i == 0 || in[i - 1] != ':')) {
            std::size_t end = i + 1;
            while (end < in.size() && (text::isAlnum(in[end]) || in[end] == '_')) ++end;
            const std::string name = text::upper(in.substr(i + 1, end - i - 1));
            int number = 0;
            for (std::size_t k = 0; k < out.names.size(); ++k)
                if (out.names[k] == name) number = static_cast<int>(k) + 1;
            if (number == 0) {
                number = out.count + 1;
                take(number);
                out.names[number - 1] = name;
            } else {
                take(number);
            }
            i = end;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

class PostgresConnection;

class PostgresStatement : public StatementHandle {
public:
    PostgresStatement(PostgresConnection& connection, std::string text);
    ~PostgresStatement() override;
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    void bind(int index, const Value& value) override;
    int parameterIndex(std::string_view name) const override {
        const std::string wanted = text::upper(name);
        for (std::size_t i = 0; i < placeholders_.names.size(); ++i)
            if (placeholders_.names[i] == wanted) return static_cast<int>(i) + 1;
        return 0;
    }
    bool step() override;
    void reset() override {
        result_.reset();
        row_ = -1;
        for (auto& value : values_) value.reset();
        std::fill(types_.begin(), types_.end(), Oid{0});
    }
    int columnCount() const override;
    std::string columnName(int column) const override;
    Value column(int column) const override;
    const std::string& text() const override { return text_; }

private:
    void describeColumns() const;
    PostgresConnection& connection_;
    std::string text_;
    Placeholders placeholders_;
    std::vector<std::optional<std::string>> values_;
    std::vector<Oid> types_;
    // Prepared forms by the types of the bound values, as the server knows them in one session.
    std::map<std::vector<Oid>, std::string> prepared_;
    std::uint64_t session_ = 0;
    Result result_;
    int row_ = -1;
    mutable Result description_;
};

class PostgresConnection : public Connection {
public:
    PostgresConnection(PGconn* conn, std::string dsn) : conn_(conn), dsn_(std::move(dsn)), shown_(describeDsn(dsn_)) {}
    ~PostgresConnection() override { PQfinish(conn_); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    std::string describe() const override { return shown_; }
    const Dialect& dialect() const override {
        static const Dialect postgres{.same = " IS NOT DISTINCT FROM ",
                                      .ascending = " NULLS FIRST",
                                      .descending = " DESC NULLS LAST",
                                      .notNumber = "false",
                                      .lowerCaseNames = true,
                                      .server = true};
        return postgres;
    }

    // Opens the connection again when the server dropped it. Statements prepared in the lost
    // session are prepared again (see session()).
    void ensureConnected() {
        if (!lost_ && PQstatus(conn_) == CONNECTION_OK) return;
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK)
            throw EngineError("Geen verbinding met " + shown_ + ": " + trimmedMessage(PQerrorMessage(conn_)),
                              CantOpenCode);
        lost_ = false;
        ++session_;
        configure();
    }

    void configure() {
        Result r(PQexec(conn_,
                        "SET datestyle = ISO, YMD; SET client_min_messages = warning; "
                        "SET lock_timeout = '3s'"));
        check(r.get(), "instellingen");
    }

    std::uint64_t session() const { return session_; }
    PGconn* handle() { return conn_; }

    // Throws EngineError for a failed result: the server's text and SQLSTATE, or the loss of
    // the connection in words a user can act on.
    void check(PGresult* result, std::string_view context = {}) {
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) {
            if (status == PGRES_COMMAND_OK) {
                const char* tuples = PQcmdTuples(result);
                changes_ = tuples && *tuples ? std::atoi(tuples) : 0;
            }
            return;
        }
        // A lost connection shows as a failure without SQLSTATE (libpq's own), or as the server's
        // shutdown and connection classes (57P0x, 08xxx); the next statement connects again.
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state ? state : "";
        if (PQstatus(conn_) != CONNECTION_OK || code.empty() || code.rfind("57P0", 0) == 0 || code.rfind("08", 0) == 0)
            lost_ = true;
        if (lost_)
            throw EngineError(
                "De verbinding met " + shown_ +
                    " is verbroken; wat u invoerde is bewaard, probeer het opnieuw wanneer de server weer "
                    "bereikbaar is (" +
                    trimmedMessage(PQerrorMessage(conn_)) + ")",
                IoErrorCode);
        std::string message(context);
        if (!message.empty()) message += ": ";
        message += trimmedMessage(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
        message += " [" + code + "]";
        throw EngineError(message, engineCode(code));
    }

    void exec(std::string_view sql) override {
        ensureConnected();
        if (statementObserver_) statementObserver_(sql);
        Result r(PQexec(conn_, std::string(sql).c_str()));
        check(r.get());
    }

    std::unique_ptr<StatementHandle> prepare(std::string_view sql, bool) override {
        ++openStatements_;
        return std::make_unique<PostgresStatement>(*this, std::string(sql));
    }

    int changes() const override { return changes_; }
    void setChanges(int changes) { changes_ = changes; }

    std::int64_t lastInsertRowId() override {
        Result r(PQexec(conn_, "SELECT lastval()"));
        check(r.get());
        return std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
    }

    void begin() override { exec("BEGIN"); }
    bool inTransaction() const override {
        const auto status = PQtransactionStatus(conn_);
        return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
    }

    // A change of any table or index of the schema rewrites its row in pg_class (a new xmin).
    std::int64_t schemaVersion() override {
        return std::get<std::int64_t>(
            single("SELECT hashtextextended(coalesce(string_agg(c.oid::text || '.' || "
                   "c.xmin::text, ',' ORDER BY c.oid), ''), 0) FROM pg_class c WHERE "
                   "c.relnamespace = current_schema()::regnamespace AND c.relkind IN "
                   "('r', 'p', 'i')",
                   {}));
    }

    std::vector<SchemaObject> schemaObjects() override {
        auto st = prepare(
            "SELECT c.relkind::text, c.relname::text FROM pg_class c WHERE c.relnamespace = "
            "current_schema()::regnamespace AND c.relkind IN ('r', 'p', 'i')",
            false);
        std::vector<SchemaObject> objects;
        while (st->step())
            objects.push_back({std::get<std::string>(st->column(0)) != "i", std::get<std::string>(st->column(1))});
        return objects;
    }

    std::vector<ColumnFacts> tableColumns(const std::string& table) override {
        auto st = prepare(
            "SELECT a.attname::text, format_type(a.atttypid, a.atttypmod), a.attnotnull, coalesce((SELECT k.n FROM "
            "pg_index x, "
            "unnest(x.indkey::int2[]) WITH ORDINALITY k(att, n) WHERE x.indrelid = c.oid AND x.indisprimary AND "
            "k.att = a.attnum), 0) FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid WHERE c.relname = ?1 "
            "AND c.relnamespace = current_schema()::regnamespace AND a.attnum > 0 AND NOT a.attisdropped AND "
            "a.attname <> 'rowid' ORDER BY a.attnum",
            false);
        st->bind(1, Value(table));
        std::vector<ColumnFacts> columns;
        while (st->step())
            columns.push_back({std::get<std::string>(st->column(0)), std::get<std::string>(st->column(1)),
                               static_cast<int>(std::get<std::int64_t>(st->column(3))),
                               std::get<std::int64_t>(st->column(2)) != 0});
        return columns;
    }

    const char* indexColumnsSql() const override {
        return "SELECT a.attname::text FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid CROSS JOIN "
               "unnest(x.indkey::int2[]) WITH ORDINALITY k(att, n) LEFT JOIN pg_attribute a ON a.attrelid = "
               "x.indrelid AND a.attnum = k.att WHERE i.relname = ?1 AND i.relnamespace = "
               "current_schema()::regnamespace ORDER BY k.n";
    }

    // A column of its own named rowid, else the table's identity column (the client table's ID,
    // as SQLite's INTEGER PRIMARY KEY is its rowid).
    std::string rowKeyColumn(const std::string& table) override {
        Value found = single(
            "SELECT a.attname::text FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid WHERE "
            "c.relname = ?1 AND c.relnamespace = current_schema()::regnamespace AND a.attnum > 0 AND "
            "NOT a.attisdropped AND (a.attname = 'rowid' OR a.attidentity <> '') ORDER BY "
            "a.attname = 'rowid' DESC LIMIT 1",
            Value(table));
        if (const auto* name = std::get_if<std::string>(&found)) return *name;
        throw EngineError("Tabel " + table + " op " + shown_ + " heeft geen kolom rowid of identity-kolom");
    }

    void trace(std::function<void(std::string_view)> statements, std::function<void()> rows) override {
        statementObserver_ = std::move(statements);
        rowObserver_ = std::move(rows);
    }
    int openStatementCount() const override { return openStatements_; }
    void released() { --openStatements_; }
    void started(const std::string& text) {
        if (statementObserver_) statementObserver_(text);
    }
    void rowRead() {
        if (rowObserver_) rowObserver_();
    }
    std::string nextName() { return "w" + std::to_string(++names_); }

private:
    Value single(const char* sql, const Value& parameter) {
        auto st = prepare(sql, false);
        if (!isNull(parameter)) st->bind(1, parameter);
        return st->step() ? st->column(0) : Value();
    }

    PGconn* conn_;
    std::string dsn_;
    std::string shown_;
    std::uint64_t session_ = 0;
    bool lost_ = false;
    int changes_ = 0;
    int openStatements_ = 0;
    std::uint64_t names_ = 0;
    std::function<void(std::string_view)> statementObserver_;
    std::function<void()> rowObserver_;
};

PostgresStatement::PostgresStatement(PostgresConnection& connection, std::string text)
    : connection_(connection), text_(std::move(text)), placeholders_(rewritePlaceholders(text_)) {
    values_.resize(placeholders_.count);
    types_.resize(placeholders_.count);
}

PostgresStatement::~PostgresStatement() {
    // Prepared forms of a session that is gone went with it.
    if (connection_.session() == session_ && PQstatus(connection_.handle()) == CONNECTION_OK &&
        PQtransactionStatus(connection_.handle()) != PQTRANS_INERROR)
        for (const auto& entry : prepared_)
            PQclear(PQexec(connection_.handle(), ("DEALLOCATE " + entry.second).c_str()));
    connection_.released();
}

void PostgresStatement::bind(int index, const Value& value) {
    if (index < 1 || index > placeholders_.count)
        throw EngineError("Parameter " + std::to_string(index) + " bestaat niet");
    auto& text = values_[index - 1];
    Oid& type = types_[index - 1];
    // Text forms both ways: exact for amounts (numeric(19,4) as "1234.5"), and a string leaves
    // its type to the server (a date, a varchar), as a literal would.
    if (std::holds_alternative<std::monostate>(value)) {
        text.reset();
        type = 0;
    } else if (auto* i = std::get_if<std::int64_t>(&value)) {
        text = std::to_string(*i);
        type = Int8Oid;
    } else if (auto* d = std::get_if<double>(&value)) {
        text = doubleText(*d);
        type = Float8Oid;
    } else if (auto* c = std::get_if<Currency>(&value)) {
        text = c->toString();
        type = NumericOid;
    } else if (auto* s = std::get_if<std::string>(&value)) {
        text = *s;
        type = 0;
    } else if (auto* date = std::get_if<Date>(&value)) {
        text = date->toIso();
        type = DateOid;
    }
}

bool PostgresStatement::step() {
    if (result_) {
        if (row_ + 1 < PQntuples(result_.get())) {
            ++row_;
            connection_.rowRead();
            return true;
        }
        row_ = PQntuples(result_.get());
        return false;
    }
    connection_.ensureConnected();
    if (session_ != connection_.session()) {
        prepared_.clear();
        session_ = connection_.session();
    }
    std::vector<const char*> values(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) values[i] = values_[i] ? values_[i]->c_str() : nullptr;
    connection_.started(text_);
    PGconn* conn = connection_.handle();
    // Prepared once per session and types of the bound values, then only executed: the engine
    // runs the same few statements for every row and client.
    auto it = prepared_.find(types_);
    if (it == prepared_.end()) {
        std::string name = connection_.nextName();
        Result prepared(PQprepare(conn, name.c_str(), placeholders_.text.c_str(), placeholders_.count, types_.data()));
        try {
            connection_.check(prepared.get(), "SQL-fout in \"" + text_ + "\"");
        } catch (...) {
            reset();
            throw;
        }
        it = prepared_.emplace(types_, std::move(name)).first;
    }
    Result result(PQexecPrepared(conn, it->second.c_str(), placeholders_.count, values.data(), nullptr, nullptr, 0));
    try {
        connection_.check(result.get());
    } catch (...) {
        reset();
        throw;
    }
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) connection_.setChanges(std::atoi(PQcmdTuples(result.get())));
    result_ = std::move(result);
    row_ = -1;
    return step();
}

void PostgresStatement::describeColumns() const {
    if (result_ || description_) return;
    PGconn* conn = connection_.handle();
    const std::string name = connection_.nextName();
    Result prepared(PQprepare(conn, name.c_str(), placeholders_.text.c_str(), placeholders_.count, types_.data()));
    connection_.check(prepared.get(), "SQL-fout in \"" + text_ + "\"");
    description_.reset(PQdescribePrepared(conn, name.c_str()));
    PQclear(PQexec(conn, ("DEALLOCATE " + name).c_str()));
    connection_.check(description_.get());
}

int PostgresStatement::columnCount() const {
    describeColumns();
    return PQnfields(result_ ? result_.get() : description_.get());
}

std::string PostgresStatement::columnName(int column) const {
    describeColumns();
    const char* name = PQfname(result_ ? result_.get() : description_.get(), column);
    return name ? name : "";
}

Value PostgresStatement::column(int column) const {
    if (!result_ || row_ < 0 || row_ >= PQntuples(result_.get())) return Value();
    PGresult* r = result_.get();
    if (PQgetisnull(r, row_, column)) return Value();
    const char* text = PQgetvalue(r, row_, column);
    switch (PQftype(r, column)) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid: return Value(static_cast<std::int64_t>(std::strtoll(text, nullptr, 10)));
    case BoolOid: return Value(std::int64_t{text[0] == 't' ? 1 : 0});
    case Float4Oid:
    case Float8Oid: return Value(std::strtod(text, nullptr));
    case NumericOid: return numericValue(text);
    default: return Value(std::string(text, static_cast<std::size_t>(PQgetlength(r, row_, column))));
    }
}

}  // namespace

std::string dsnWithoutSecrets(const std::string& dsn) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(dsn.c_str(), &error);
    if (error) PQfreemem(error);
    std::string shown;
    if (!options) return shown;
    for (const std::string keyword : {"host", "port", "dbname", "user"})
        for (PQconninfoOption* option = options; option->keyword; ++option)
            if (keyword == option->keyword && option->val && *option->val)
                shown += (shown.empty() ? "" : " ") + keyword + "=" + option->val;
    PQconninfoFree(options);
    return shown;
}

std::string describeDsn(const std::string& dsn) {
    const std::string shown = dsnWithoutSecrets(dsn);
    return shown.empty() ? "PostgreSQL-server" : "PostgreSQL-server " + shown;
}

bool dsnHoldsPassword(const std::string& dsn) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(dsn.c_str(), &error);
    if (error) PQfreemem(error);
    if (!options) return false;
    bool password = false;
    for (PQconninfoOption* option = options; option->keyword; ++option)
        if (std::string(option->keyword) == "password" && option->val && *option->val) password = true;
    PQconninfoFree(options);
    return password;
}

std::unique_ptr<Connection> connectPostgres(const std::string& dsn) {
    // A password written into an alias or a command line would be stored and shown in the clear.
    if (dsnHoldsPassword(dsn))
        throw EngineError("De verbindingsgegevens van " + describeDsn(dsn) +
                          " bevatten een wachtwoord; zet het wachtwoord in het wachtwoordbestand van libpq "
                          "(~/.pgpass) en laat het uit DSN weg");
    PGconn* conn = PQconnectdb(dsn.c_str());
    auto connection = std::make_unique<PostgresConnection>(conn, dsn);
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        throw EngineError("Geen verbinding met " + describeDsn(dsn) + ": " + trimmedMessage(PQerrorMessage(conn)),
                          CantOpenCode);
    connection->configure();
    return connection;
}

}  // namespace woning::engine::backend
