#include "engine/PostgresBackend.h"

#include "engine/Errors.h"
#include "engine/PostgresFailure.h"
#include "engine/PostgresPasswordFile.h"
#include "engine/ServerOutage.h"
#include "engine/Text.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>

namespace woning::engine::backend {

namespace {

// Type identifiers of the server's built-in types (pg_type.oid; fixed across versions).
constexpr Oid BoolOid = 16, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, Float4Oid = 700, Float8Oid = 701, DateOid = 1082,
              NumericOid = 1700;

struct ResultDeleter {
    void operator()(PGresult* result) const noexcept { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A floating-point number as the server writes it ("1.5", "1e+300", "NaN", "-Infinity"); text that
// does not read stays text, which no figure is formed from.
Value floatValue(const char* text) {
    const auto number = text::numberFromText(text);
    return number ? Value(*number) : Value(std::string(text));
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
                if (*p != '0') return floatValue(text);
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
    return text::numberText(value);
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
    bool writes_;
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
    explicit PostgresConnection(const ParsedDsn& dsn)
        : settings_(connectionSettings(dsn)),
          shown_(dsn.shown.empty() ? "PostgreSQL-server" : "PostgreSQL-server " + dsn.shown),
          unsafePasswordFile_(unsafePasswordFile(dsn)) {
        if (!unsafePasswordFile_.empty()) {
            // libpq would warn in English on every connect and go on without the file; a path
            // through the file itself names nothing, which libpq passes over without a word.
            std::erase_if(settings_, [](const auto& setting) { return setting.first == "passfile"; });
            settings_.emplace_back("passfile", unsafePasswordFile_ + "/");
            // Once per process, as a user reads it: every desk's connection would repeat it.
            static std::string told;
            if (told != unsafePasswordFile_) std::cerr << unsafePasswordFileText(unsafePasswordFile_) << "\n";
            told = unsafePasswordFile_;
        }
        const std::string* timeout = dsn.value("connect_timeout");
        // As libpq reads it: 0 or less waits for ever, and a second is too short to mean.
        connectTimeoutSeconds_ = timeout ? std::atoi(timeout->c_str()) : DefaultConnectTimeoutSeconds;
        if (connectTimeoutSeconds_ == 1) connectTimeoutSeconds_ = 2;
        try {
            connect();
        } catch (...) {
            PQfinish(conn_);
            throw;
        }
    }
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

    // Connects again when the link is gone. A transaction that was open on the lost session went
    // with it (the server rolls it back): until its owner has rolled back, no statement may run on
    // a new session as if it were still inside it.
    void ensureConnected() {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) {
            // A session made anew after the server ended the one a transaction was open on: the
            // transaction's owner rolls back before anything else runs.
            if (brokenTransaction_) throw EngineError(endedSessionText(shown_, true), IoErrorCode);
            // An idle session has nothing to read; a server that ended it meanwhile (a restart,
            // an administrator) has said why and closed the socket. Read to its end, so that the
            // closed socket is seen now. Found before anything is sent, nothing was lost with it
            // but an open transaction.
            pollfd idle{.fd = PQsocket(conn_), .events = POLLIN, .revents = 0};
            const auto transaction = PQtransactionStatus(conn_);
            while (::poll(&idle, 1, 0) > 0 && PQconsumeInput(conn_) && PQstatus(conn_) == CONNECTION_OK)
                PQisBusy(conn_);  // hands what the server said to the notice receiver
            if (PQstatus(conn_) == CONNECTION_OK) return;
            PQfinish(conn_);
            conn_ = nullptr;
            if (transaction == PQTRANS_INTRANS || transaction == PQTRANS_INERROR) {
                const bool ended = endedBy_ == "57P01" && reconnected();
                brokenTransaction_ = true;
                if (ended) throw EngineError(endedSessionText(shown_, true), IoErrorCode);
                outageError(lostConnectionText(shown_));
            }
        }
        auto& outage = ServerOutage::instance();
        if (outage.failsEarly()) throw EngineError(outage.text(), IoErrorCode);
        if (brokenTransaction_) outageError(lostConnectionText(shown_));
        PQfinish(conn_);
        conn_ = nullptr;
        connect();
    }

    // Runs a statement on the connection and waits a bounded time for all its results; the first
    // failed result, else the last one. send starts it (PQsendQuery and the like).
    Result run(const std::function<int(PGconn*)>& send, std::string_view context = {}) {
        ensureConnected();
        const auto transaction = PQtransactionStatus(conn_);
        const bool inTransaction = transaction == PQTRANS_INTRANS || transaction == PQTRANS_INERROR;
        const std::optional<int> waitMs = answerWaitMs();
        std::optional<Clock::time_point> deadline;
        if (waitMs) deadline = Clock::now() + std::chrono::milliseconds(*waitMs);
        if (!send(conn_)) failed(nullptr, inTransaction, context);
        for (int flushed; (flushed = PQflush(conn_)) != 0;) {
            if (flushed < 0) failed(nullptr, inTransaction, context);
            if (!waitForSocket(PQsocket(conn_), true, deadline)) giveUp(inTransaction, *waitMs);
            if (!PQconsumeInput(conn_)) failed(nullptr, inTransaction, context);
        }
        Result kept;
        bool keptFailure = false;
        for (;;) {
            while (PQisBusy(conn_)) {
                if (!waitForSocket(PQsocket(conn_), false, deadline)) giveUp(inTransaction, *waitMs);
                if (!PQconsumeInput(conn_)) failed(std::move(kept), inTransaction, context);
            }
            Result next(PQgetResult(conn_));
            if (!next) break;
            if (keptFailure) continue;
            keptFailure = !succeeded(next.get());
            kept = std::move(next);
        }
        if (!kept || keptFailure || PQstatus(conn_) != CONNECTION_OK) failed(std::move(kept), inTransaction, context);
        if (PQresultStatus(kept.get()) == PGRES_COMMAND_OK) {
            const char* tuples = PQcmdTuples(kept.get());
            changes_ = tuples && *tuples ? std::atoi(tuples) : 0;
        }
        ServerOutage::instance().answered();
        return kept;
    }

    // Session settings a caller wants for as long as the connection lives (recalc's lock wait):
    // set now and again on every session that replaces a lost one.
    // A statement_timeout sets the statement limit itself (0: none, for a bulk statement of the
    // host's that may take longer than a desk's); the wait for an answer follows it.
    void keepSessionSetting(const std::string& name, const std::string& value) override {
        if (name == "statement_timeout") {
            statementLimitMs_ = static_cast<int>(std::clamp<long long>(std::atoll(value.c_str()), 0, INT32_MAX / 2));
            applyStatementLimit();
            return;
        }
        std::erase_if(sessionSettings_, [&](const auto& setting) { return setting.first == name; });
        sessionSettings_.emplace_back(name, value);
        applySetting(name, value);
        if (name == "lock_timeout") applyStatementLimit();
    }

    // A statement of the engine's own (a transaction's, a session's set-up), unseen by the
    // statement observer.
    void control(const char* sql) {
        run([&](PGconn* conn) { return PQsendQuery(conn, sql); });
    }

    std::uint64_t session() const { return session_; }
    PGconn* handle() { return conn_; }
    bool usable() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

    void exec(std::string_view sql) override {
        // The transaction of a session that is gone was rolled back by the server with it; a new
        // session has nothing to roll back (and would warn that no transaction is open).
        if (sql == "ROLLBACK") {
            const bool gone = !usable();
            brokenTransaction_ = false;
            if (gone || PQtransactionStatus(conn_) == PQTRANS_IDLE) return;
        }
        if (statementObserver_) statementObserver_(sql);
        const std::string text(sql);
        run([&](PGconn* conn) { return PQsendQuery(conn, text.c_str()); });
    }

    std::unique_ptr<StatementHandle> prepare(std::string_view sql, bool) override {
        ++openStatements_;
        return std::make_unique<PostgresStatement>(*this, std::string(sql));
    }

    int changes() const override { return changes_; }
    void setChanges(int changes) { changes_ = changes; }

    std::int64_t lastInsertRowId() override {
        Result r = run([](PGconn* conn) { return PQsendQuery(conn, "SELECT lastval()"); });
        return std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
    }

    void begin() override { exec("BEGIN"); }
    bool inTransaction() const override {
        if (!conn_) return false;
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

    Value single(const char* sql, const Value& parameter) {
        auto st = prepare(sql, false);
        if (!isNull(parameter)) st->bind(1, parameter);
        return st->step() ? st->column(0) : Value();
    }

private:
    using Clock = std::chrono::steady_clock;
    // The server cancels a statement past its limit itself (and the transaction is rolled back);
    // the client waits that long and a little more for the answer, after which it takes the
    // server for one that no longer answers at all.
    static constexpr int DefaultStatementLimitMs = 10000, AnswerGraceMs = 2000, DefaultLockTimeoutMs = 3000;

    static bool succeeded(PGresult* result) {
        const ExecStatusType status = PQresultStatus(result);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
    }

    // Waits until the socket can be read (or written, for forWrite) or the deadline passes; false
    // for the deadline. Without a deadline it waits for ever.
    static bool waitForSocket(int socket, bool forWrite, std::optional<Clock::time_point> deadline) {
        if (socket < 0) return true;  // libpq reports the broken link at its next call
        pollfd watched{.fd = socket, .events = static_cast<short>(POLLIN | (forWrite ? POLLOUT : 0)), .revents = 0};
        for (;;) {
            int timeoutMs = -1;
            if (deadline) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
                if (left <= 0) return false;
                timeoutMs = static_cast<int>(std::min<long long>(left, 60000));
            }
            const int ready = ::poll(&watched, 1, timeoutMs);
            if (ready > 0) return true;
            if (ready < 0 && errno != EINTR) return true;
        }
    }

    // A connect bounded by connect_timeout as a whole (libpq's own bound holds only for its
    // blocking connect), with libpq's notices kept off stderr.
    void connect() {
        std::vector<const char*> keywords, values;
        for (const auto& [keyword, value] : settings_) {
            keywords.push_back(keyword.c_str());
            values.push_back(value.c_str());
        }
        keywords.push_back(nullptr);
        values.push_back(nullptr);
        PGconn* conn = PQconnectStartParams(keywords.data(), values.data(), 0);
        // The server's reason for a refusal as its code, whatever language it writes in.
        if (conn) PQsetErrorVerbosity(conn, PQERRORS_SQLSTATE);
        std::optional<Clock::time_point> deadline;
        if (connectTimeoutSeconds_ > 0) deadline = Clock::now() + std::chrono::seconds(connectTimeoutSeconds_);
        PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
        while (conn && PQstatus(conn) != CONNECTION_BAD && polling != PGRES_POLLING_OK &&
               polling != PGRES_POLLING_FAILED) {
            if (!waitForSocket(PQsocket(conn), polling == PGRES_POLLING_WRITING, deadline)) {
                PQfinish(conn);
                outageError(connectTimeoutText(shown_, connectTimeoutSeconds_), CantOpenCode);
            }
            polling = PQconnectPoll(conn);
        }
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            ConnectRefusal refusal;
            if (conn) {
                refusal.sqlState = connectFailureState(PQerrorMessage(conn));
                refusal.neededPassword = PQconnectionNeedsPassword(conn);
                refusal.usedPassword = PQconnectionUsedPassword(conn);
            }
            refusal.ignoredPasswordFile = unsafePasswordFile_;
            PQfinish(conn);
            outageError(connectRefusedText(shown_, refusal), CantOpenCode);
        }
        PQsetErrorVerbosity(conn, PQERRORS_DEFAULT);
        // Notices stay off stderr. The one worth keeping is the server's word on why it ends the
        // session, which arrives while the session is idle.
        endedBy_.clear();
        PQsetNoticeReceiver(
            conn,
            [](void* self, const PGresult* notice) {
                const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
                const char* state = PQresultErrorField(notice, PG_DIAG_SQLSTATE);
                if (severity && state && std::strcmp(severity, "FATAL") == 0)
                    static_cast<PostgresConnection*>(self)->endedBy_ = state;
            },
            this);
        PQsetnonblocking(conn, 1);
        conn_ = conn;
        ++session_;
        configure();
    }

    // Every session is set up alike, the first and each one after a lost link.
    void configure() {
        control("SET datestyle = ISO, YMD; SET client_min_messages = warning");
        if (!statementLimitMs_) {
            // A limit the connection string (options=-c statement_timeout=...) or the server's
            // role sets is kept; without one the module sets its own.
            Result r = run([](PGconn* conn) {
                return PQsendQuery(conn, "SELECT setting::bigint FROM pg_settings WHERE name = 'statement_timeout'");
            });
            const long long given = PQntuples(r.get()) == 1 ? std::atoll(PQgetvalue(r.get(), 0, 0)) : 0;
            statementLimitMs_ =
                given > 0 ? static_cast<int>(std::min<long long>(given, INT32_MAX / 2)) : DefaultStatementLimitMs;
        }
        applySetting("lock_timeout", std::to_string(DefaultLockTimeoutMs));
        for (const auto& [name, value] : sessionSettings_) applySetting(name, value);
        applyStatementLimit();
    }

    void applySetting(const std::string& name, const std::string& value) {
        const char* parameters[] = {name.c_str(), value.c_str()};
        run([&](PGconn* conn) {
            return PQsendQueryParams(conn, "SELECT set_config($1, $2, false)", 2, nullptr, parameters, nullptr, nullptr, 0);
        });
    }

    // A statement may wait for a row lock as long as the session allows and still end in time.
    void applyStatementLimit() {
        long long lockMs = DefaultLockTimeoutMs;
        for (const auto& [name, value] : sessionSettings_)
            if (name == "lock_timeout") lockMs = std::atoll(value.c_str());
        const int limit = statementLimitMs_.value_or(DefaultStatementLimitMs);
        serverLimitMs_ =
            limit == 0 ? 0
                       : static_cast<int>(std::min<long long>(std::max<long long>(limit, lockMs + 1000), INT32_MAX / 2));
        applySetting("statement_timeout", std::to_string(serverLimitMs_));
        limitApplied_ = true;
    }

    // How long to wait for an answer; nullopt for a session without a statement limit.
    std::optional<int> answerWaitMs() const {
        if (!limitApplied_) return DefaultStatementLimitMs + AnswerGraceMs;
        if (serverLimitMs_ == 0) return std::nullopt;
        return serverLimitMs_ + AnswerGraceMs;
    }

    // The server did not answer in time. Its session is closed: a server that answers again then
    // finds it gone and rolls back what it held; the next statement connects anew.
    [[noreturn]] void giveUp(bool inTransaction, int waitMs) {
        PQfinish(conn_);
        conn_ = nullptr;
        brokenTransaction_ = inTransaction;
        outageError(unansweredText(shown_, (waitMs + 999) / 1000));
    }

    // Connects anew at once after the server ended the session; false when that fails too.
    bool reconnected() {
        if (reconnecting_) return false;
        reconnecting_ = true;
        try {
            PQfinish(conn_);
            conn_ = nullptr;
            connect();
            reconnecting_ = false;
            return true;
        } catch (const EngineError&) {
            reconnecting_ = false;
            return false;
        }
    }

    // A failure of the link or of the server as a whole, which the window shows once per action.
    [[noreturn]] static void outageError(const std::string& text, int code = IoErrorCode) {
        ServerOutage::instance().failed(text);
        throw EngineError(text, code);
    }

    // Throws EngineError for a failed statement: a sentence a user can act on, by what the server
    // reported. Only libpq's connection status says that the link is gone.
    [[noreturn]] void failed(Result result, bool inTransaction, std::string_view context) {
        const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state ? state : "";
        if (!usable()) {
            PQfinish(conn_);
            conn_ = nullptr;
            // An administrator's end of this session alone looks like a shutdown; a server that
            // takes a new session at once is not going down.
            const bool ended = code == "57P01" && reconnected();
            brokenTransaction_ = inTransaction;
            if (ended) throw EngineError(endedSessionText(shown_, inTransaction), IoErrorCode);
            // The server's own word for why it went (shutting down) says more than the loss.
            if (code.rfind("57P", 0) == 0) outageError(serverFailure(code, shown_, nullptr, 0).text);
            outageError(lostConnectionText(shown_));
        }
        auto failure = serverFailure(code, shown_, result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn_),
                                     (serverLimitMs_ + 999) / 1000);
        std::string message(context);
        if (!message.empty() && failure.code == 0) message += ": ";
        else message.clear();
        throw EngineError(message + failure.text, failure.code);
    }

    std::vector<std::pair<std::string, std::string>> settings_;
    std::string shown_;
    std::string unsafePasswordFile_;
    // The SQLSTATE of the server's FATAL notice on this session: why it ended it.
    std::string endedBy_;
    bool reconnecting_ = false;
    int connectTimeoutSeconds_ = DefaultConnectTimeoutSeconds;
    PGconn* conn_ = nullptr;
    std::uint64_t session_ = 0;
    std::optional<int> statementLimitMs_;  // known after the first connect
    int serverLimitMs_ = 0;
    bool limitApplied_ = false;
    std::vector<std::pair<std::string, std::string>> sessionSettings_;
    bool brokenTransaction_ = false;
    int changes_ = 0;
    int openStatements_ = 0;
    std::uint64_t names_ = 0;
    std::function<void(std::string_view)> statementObserver_;
    std::function<void()> rowObserver_;
};

PostgresStatement::PostgresStatement(PostgresConnection& connection, std::string text)
    : connection_(connection),
      text_(std::move(text)),
      placeholders_(rewritePlaceholders(text_)),
      writes_(!text::equalsIgnoreCase(text::trimmed(text_).substr(0, 6), "SELECT")) {
    values_.resize(placeholders_.count);
    types_.resize(placeholders_.count);
}

PostgresStatement::~PostgresStatement() {
    // Prepared forms of a session that is gone went with it.
    try {
        for (const auto& entry : prepared_) {
            if (connection_.session() != session_ || !connection_.usable() ||
                PQtransactionStatus(connection_.handle()) == PQTRANS_INERROR)
                break;
            const std::string deallocate = "DEALLOCATE " + entry.second;
            connection_.run([&](PGconn* conn) { return PQsendQuery(conn, deallocate.c_str()); });
        }
    } catch (const std::exception&) {
        // A server that stopped answering keeps its prepared forms until its session ends.
    }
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
    // A write outside a transaction gets one of its own. A server that stops answering may still
    // carry out the statement it holds once it goes on; the desk has given up on it by then and
    // told the user nothing was saved, so what it holds must be a BEGIN, not the write itself.
    const bool ownTransaction = writes_ && !connection_.inTransaction();
    // Prepared once per session and types of the bound values, then only executed: the engine
    // runs the same few statements for every row and client.
    Result result;
    try {
        if (ownTransaction) connection_.control("BEGIN");
        auto it = prepared_.find(types_);
        if (it == prepared_.end()) {
            std::string name = connection_.nextName();
            connection_.run(
                [&](PGconn* conn) {
                    return PQsendPrepare(conn, name.c_str(), placeholders_.text.c_str(), placeholders_.count,
                                         types_.data());
                },
                "SQL-fout in \"" + text_ + "\"");
            it = prepared_.emplace(types_, std::move(name)).first;
        }
        const std::string& name = it->second;
        result = connection_.run([&](PGconn* conn) {
            return PQsendQueryPrepared(conn, name.c_str(), placeholders_.count, values.data(), nullptr, nullptr, 0);
        });
        if (ownTransaction) {
            const int changes = connection_.changes();
            connection_.control("COMMIT");
            connection_.setChanges(changes);
        }
    } catch (...) {
        if (ownTransaction) {
            try {
                connection_.exec("ROLLBACK");
            } catch (const std::exception&) {
                // The server rolls back what a lost session held.
            }
        }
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
    const std::string name = connection_.nextName();
    connection_.run(
        [&](PGconn* conn) {
            return PQsendPrepare(conn, name.c_str(), placeholders_.text.c_str(), placeholders_.count, types_.data());
        },
        "SQL-fout in \"" + text_ + "\"");
    description_ = connection_.run([&](PGconn* conn) { return PQsendDescribePrepared(conn, name.c_str()); });
    const std::string deallocate = "DEALLOCATE " + name;
    connection_.run([&](PGconn* conn) { return PQsendQuery(conn, deallocate.c_str()); });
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
    case Float8Oid: return floatValue(text);
    case NumericOid: return numericValue(text);
    default: return Value(std::string(text, static_cast<std::size_t>(PQgetlength(r, row_, column))));
    }
}

}  // namespace

std::unique_ptr<Connection> connectPostgres(const std::string& dsn) {
    const auto parsed = parseDsn(dsn);
    if (!parsed) throw EngineError(unreadableDsnText(), CantOpenCode);
    // A password written into an alias or a command line would be stored and shown in the clear.
    if (parsed->holdsPassword)
        throw EngineError("De verbindingsgegevens van " + describeDsn(dsn) +
                          " bevatten een wachtwoord; zet het wachtwoord in het wachtwoordbestand van libpq "
                          "(~/.pgpass) en laat het uit DSN weg");
    return std::make_unique<PostgresConnection>(*parsed);
}

}  // namespace woning::engine::backend
