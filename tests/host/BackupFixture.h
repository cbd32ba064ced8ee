#pragma once

// What the backup tests share: a folder of their own with the user's data folder inside it, and
// the figures by which a restored client is recognised.
#include "engine/Database.h"
#include "host/HostTotals.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace woning::testing {

class BackupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        root_ = std::filesystem::path(temp_.path().toStdString());
        // The automatic folder and the copy kept before a replacement live under the user's data folder.
        setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    }
    const std::filesystem::path& root() const { return root_; }

private:
    QTemporaryDir temp_;
    std::filesystem::path root_;
};

// A stored value as text.
inline std::string storedText(const engine::Value& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", *d);
        return text;
    }
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    // A server's amounts come as exact decimals: the test compares one backend with itself.
    if (const auto* c = std::get_if<engine::Currency>(&value)) return c->toString();
    return engine::isNull(value) ? "NULL" : "?";
}

// Everything the window and the report show of a client, as one text: its row, its dwellings and
// cost lines, its totals record and host totals.
inline std::string clientFigures(engine::Database& db, std::int64_t id) {
    std::string out;
    for (const char* sql :
         {"SELECT CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER FROM Belplichtige WHERE ID = ?",
          "SELECT CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT FROM Woning WHERE ID = ? ORDER BY CAT, VAN",
          "SELECT CAT, OMSCHRIJVING, SALDO, KOSTEN FROM Woningaftr WHERE ID = ? ORDER BY CAT, OMSCHRIJVING",
          "SELECT * FROM TotWoning WHERE ID = ?"}) {
        auto statement = db.prepare(sql);
        statement.bind(1, engine::Value(id));
        while (statement.step())
            for (int c = 0; c < statement.columnCount(); ++c) out += storedText(statement.column(c)) + "|";
        out += "\n";
    }
    const host::HostTotals totals = host::readHostTotals(db, id);
    out += host::formatTotal(totals.declarant.woning) + " " + host::formatTotal(totals.partner.woning);
    return out;
}

// The files under dir with their contents; a database file by its clients' figures instead of its
// bytes (a checkpoint on closing moves pages between the WAL and the file without changing a row).
inline std::map<std::string, std::string> treeOf(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = std::filesystem::relative(entry.path(), dir).string();
        if (name.ends_with("-wal") || name.ends_with("-shm")) continue;
        if (name.ends_with("zurv.sqlite")) {
            auto db = engine::Database::open(entry.path());
            std::string figures;
            auto ids = db->prepare("SELECT ID FROM Belplichtige ORDER BY ID");
            while (ids.step()) figures += clientFigures(*db, std::get<std::int64_t>(ids.column(0))) + "\n";
            files[name] = figures;
            continue;
        }
        files[name] = std::to_string(std::filesystem::file_size(entry.path())) + " bytes, " +
                      std::to_string(std::filesystem::last_write_time(entry.path()).time_since_epoch().count());
    }
    return files;
}

}  // namespace woning::testing
