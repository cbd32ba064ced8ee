// A host's long day: one process calls the built module a thousand times over different clients,
// each window closed as its user closes it. What the calls leave behind must not add up: resident
// memory levels off after the first calls, no descriptor stays open, and no reader left open by
// the module blocks the checkpoints of the write-ahead log.
#include "ModuleHost.h"
#include "engine/Database.h"
#include "host/schema/Schema.h"
#include "qtsupport/ModalCloser.h"
#include "support/SuiteDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace woning::testing {
namespace {

constexpr int Calls = 1000;
constexpr int WarmUpCalls = 20;
constexpr int Clients = 50;
constexpr long AllowedGrowthBytes = 5L * 1024 * 1024;

// AddressSanitizer keeps freed memory in quarantine and maps shadow memory as the heap grows, so
// the resident set says nothing about what the calls keep there; the calls still run, for the
// sanitizer's own checks of every freed window.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ResidentSetMeansSomething = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ResidentSetMeansSomething = false;
#else
constexpr bool ResidentSetMeansSomething = true;
#endif
#else
constexpr bool ResidentSetMeansSomething = true;
#endif

TEST(LongDayTest, AThousandCallsLeaveMemoryDescriptorsAndTheLogBounded) {
    GetWoningFunction getWoning = builtGetWoning();
    ASSERT_NE(getWoning, nullptr);
    SuiteDatabase db;
    host::seedBulkClients(*db.database(), Clients, 2, 2);
    const std::filesystem::path wal = db.alias().databaseFile().string() + "-wal";

    ModalCloser user;
    long residentAfterWarmUp = 0;
    int descriptorsAfterWarmUp = 0;
    std::uintmax_t largestLog = 0;
    for (int call = 0; call < Calls; ++call) {
        const HostRect rect{10, 10, 0, 0};
        ASSERT_EQ(getWoning(1 + call % 2, 1 + call % Clients, nullptr, &rect, 0), 2) << "call " << call;
        ASSERT_FALSE(user.timedOut()) << "call " << call;
        std::error_code ec;
        largestLog = std::max(largestLog, std::filesystem::file_size(wal, ec));
        if (call + 1 == WarmUpCalls) {
            residentAfterWarmUp = residentBytes();
            descriptorsAfterWarmUp = openDescriptors();
        }
    }
    const long growth = residentBytes() - residentAfterWarmUp;
    RecordProperty("resident_growth_bytes", std::to_string(growth));
    RecordProperty("resident_after_warm_up_bytes", std::to_string(residentAfterWarmUp));
    RecordProperty("descriptors_after_warm_up", descriptorsAfterWarmUp);
    RecordProperty("descriptors_at_end", openDescriptors());
    RecordProperty("largest_log_bytes", std::to_string(largestLog));
    EXPECT_TRUE(user.messageBoxes().empty()) << user.messageBoxes().front();
    if (ResidentSetMeansSomething) {
        EXPECT_LE(growth, AllowedGrowthBytes)
            << "resident set grew by " << growth << " bytes over " << Calls - WarmUpCalls << " calls";
    }
    EXPECT_LE(openDescriptors(), descriptorsAfterWarmUp);

    // A checkpoint that no reader holds back copies the whole log into the database.
    auto checkpoint = db.database()->prepare("PRAGMA wal_checkpoint(PASSIVE)");
    ASSERT_TRUE(checkpoint.step());
    const engine::Value busy = checkpoint.column(0);
    const engine::Value logFrames = checkpoint.column(1);
    const engine::Value copied = checkpoint.column(2);
    EXPECT_EQ(std::get<std::int64_t>(busy), 0);
    EXPECT_EQ(std::get<std::int64_t>(logFrames), std::get<std::int64_t>(copied)) << "a reader holds frames back";
    // The automatic checkpoint restarts the log at about a thousand pages; a log that no checkpoint
    // could restart would grow with every close.
    RecordProperty("log_frames_at_end", std::to_string(std::get<std::int64_t>(logFrames)));
    EXPECT_LE(largestLog, 8u * 1024 * 1024);
}

}  // namespace
}  // namespace woning::testing
