#pragma once

#include "host/recalc/RecalcRun.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace woning::host {

// The progress of a recalculation as a person watching it sees it, on stderr: clients done of the
// total, the share and the rate per second ("recalc: 12.000 van 100.000 klanten (12%), 41.234 per
// seconde"), and a line per failed client with its reason for the first failuresInFull of them;
// the others are counted, and finish says how many there were ("zurv-host recalc: nog 990 klanten
// mislukt, niet afzonderlijk getoond"). On a terminal the progress is one line redrawn in place (at
// most ten times a second); otherwise (a log file, a pipe) it is a new line after a group commits
// once lineInterval has passed since the last one (0: every group).
class RecalcProgress : public RecalcObserver {
public:
    enum class Display { Terminal, Lines };
    using Clock = std::chrono::steady_clock;
    // Enough to see what goes wrong; a damaged import can fail every client, and a hundred
    // thousand lines hide the summary.
    static constexpr std::size_t DefaultFailuresInFull = 10;

    RecalcProgress(std::ostream& err, Display display, Clock::duration lineInterval,
                   std::size_t failuresInFull = DefaultFailuresInFull);

    void started(std::size_t total) override;
    void clientFailed(std::int64_t clientId, const std::string& reason) override;
    void groupCommitted(const RecalcCounts& counts) override;

    // The final state: the terminal line redrawn and ended, or a last line when the latest shown
    // is not the final state. Call once, also after an aborted run.
    void finish();

    const RecalcCounts& counts() const { return counts_; }
    double elapsedSeconds() const;
    // Clients done per second since started (0 before the first group).
    std::int64_t ratePerSecond() const;

private:
    std::string progressText() const;
    void show(Clock::time_point now);

    std::ostream& err_;
    Display display_;
    Clock::duration lineInterval_;
    std::size_t failuresInFull_;
    std::size_t failuresShown_ = 0;
    std::size_t failuresCounted_ = 0;
    Clock::time_point start_{};
    Clock::time_point lastShown_{};
    bool shownFinalState_ = false;
    RecalcCounts counts_;
};

// A count in the host's display format ("12.000").
std::string formatCount(std::int64_t count);

}  // namespace woning::host
