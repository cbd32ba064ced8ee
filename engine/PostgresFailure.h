#pragma once

#include <string>
#include <string_view>

namespace woning::engine::backend {

// EngineError carries SQLite's result codes, which the host reads to tell a failure of the
// database as a whole from one of a row's data; a server's failures get the code of their kind.
// Busy means another connection holds what was asked for (recalc then leaves that client out);
// a statement the server cancelled for taking too long is an interrupt, not someone else's lock.
inline constexpr int BusyCode = 5, ReadOnlyCode = 8, InterruptCode = 9, IoErrorCode = 10, FullCode = 13,
                     CantOpenCode = 14, AuthCode = 23;

struct ServerFailure {
    std::string text;
    int code = 0;
};

// A failure the server reported, in one Dutch sentence saying what to do, by its SQLSTATE. server
// names the server as messages do; serverText is the server's own message, shown (on one line)
// only for a failure no sentence is written for; limitSeconds is the statement limit in force.
ServerFailure serverFailure(std::string_view sqlState, const std::string& server, const char* serverText,
                            int limitSeconds);

// The link is gone (libpq's connection status says so).
std::string lostConnectionText(const std::string& server);
// The server did not answer a statement within the wait; the session was given up.
std::string unansweredText(const std::string& server, int seconds);
// The server ended this program's session (an administrator, pg_terminate_backend) and a new one
// was made at once; what the ended session had not committed is lost. lostWork: a transaction
// was open on it.
std::string endedSessionText(const std::string& server, bool lostWork);
// A connection could not be made: no answer within the connect timeout, or refused.
std::string connectTimeoutText(const std::string& server, int seconds);
struct ConnectRefusal {
    std::string sqlState;  // the server's reason, when it gave one (connectFailureState)
    bool neededPassword = false;
    bool usedPassword = false;
    // A password file libpq would not use because others may read it (unsafePasswordFile).
    std::string ignoredPasswordFile;
};
std::string connectRefusedText(const std::string& server, const ConnectRefusal& refusal);
// The SQLSTATE of the last error the server sent while a connection was being made, from
// libpq's message of a connection whose error verbosity was PQERRORS_SQLSTATE; empty when the
// server sent none (nothing answered, libpq refused by itself).
std::string connectFailureState(const char* message);
// What stands for libpq's own warning about a password file that others may read.
std::string unsafePasswordFileText(const std::string& file);
// A connection string that libpq cannot read, or one whose values hold connection text.
std::string unreadableDsnText();

// A text of libpq or the server on one line: lines after the first joined with "; ", tabs as
// blanks, and its WARNING and NOTICE lines (which repeat other sessions' business) left out.
std::string oneLine(const char* message);

}  // namespace woning::engine::backend
