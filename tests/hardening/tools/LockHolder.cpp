// Another program of the suite writing to the module's database: holds a write transaction on
// DB until it has held it for HOLD_MS milliseconds, or, with HOLD_MS -1, until its standard input
// closes. Prints "locked" once it holds the lock; exits 0 after rolling back, 1 when it cannot
// take the lock.
//
//   woning-lock-holder DB HOLD_MS
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: woning-lock-holder DB HOLD_MS\n");
        return 64;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "woning-lock-holder: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_busy_timeout(db, 10000);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "woning-lock-holder: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    const long holdMs = std::strtol(argv[2], nullptr, 10);
    if (holdMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    } else {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
