/*
 * Writes a recalculation's progress and failures to a stream, either as one terminal line redrawn
 * in place or as separate lines. started sets the clock that the rate is measured from, so it
 * comes before the other calls. Each groupCommitted replaces the counts but shows them only when
 * enough time has passed since lastShown_. shownFinalState_ records whether the latest counts have
 * been written, which lets finish add a last line only where one is needed.
 */
#include "host/recalc/RecalcProgress.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace woning::host {

namespace {

// Redrawing more often than this only costs time; the eye cannot follow it.
constexpr auto TerminalRedraw = std::chrono::milliseconds(100);

// Back to the start of the line and clear it, so a shorter text leaves nothing behind.
constexpr const char* ClearLine = "\r\x1b[K";

}  // namespace

// The magnitude is negated as an unsigned number, so the lowest 64-bit value, which has no
// positive counterpart, is formatted too.
std::string formatCount(std::int64_t count) {
    // Grouped as the host's amounts are ("20.004"), for any 64-bit count: a setting's range may
    // reach past the amounts' range.
    const std::uint64_t magnitude = count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    const std::string digits = std::to_string(magnitude);
    std::string text = count < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in where the digits left are a multiple of three: in 20004 that is at i = 2,
        // giving "20.004". The test on i keeps 100 from becoming ".100".
        if (i > 0 && (digits.size() - i) % 3 == 0) text += '.';
        text += digits[i];
    }
    return text;
}

RecalcProgress::RecalcProgress(std::ostream& err, Display display, Clock::duration lineInterval,
                               std::size_t failuresInFull)
    : err_(err), display_(display), lineInterval_(lineInterval), failuresInFull_(failuresInFull) {}

void RecalcProgress::started(std::size_t total) {
    start_ = Clock::now();
    counts_ = RecalcCounts{total, 0, 0};
    // Lines mode prints nothing yet; its first line waits a full lineInterval counted from the
    // start.
    if (display_ == Display::Terminal)
        show(start_);
    else
        lastShown_ = start_;
}

void RecalcProgress::clientFailed(std::int64_t, const std::string& reason) {
    if (failuresShown_ >= failuresInFull_) {
        ++failuresCounted_;
        return;
    }
    ++failuresShown_;
    // The reason takes the place of the progress line, which is then redrawn below it without
    // waiting for the redraw interval.
    if (display_ == Display::Terminal) err_ << ClearLine;
    err_ << "zurv-host recalc: " << reason << "\n";
    if (display_ == Display::Terminal) show(Clock::now());
    err_.flush();
}

void RecalcProgress::groupCommitted(const RecalcCounts& counts) {
    counts_ = counts;
    // The new counts are not on the stream yet; show sets this again if the wait is over.
    shownFinalState_ = false;
    const Clock::time_point now = Clock::now();
    const Clock::duration wait = display_ == Display::Terminal ? Clock::duration(TerminalRedraw) : lineInterval_;
    if (now - lastShown_ >= wait) show(now);
}

void RecalcProgress::finish() {
    if (failuresCounted_ > 0) {
        if (display_ == Display::Terminal) err_ << ClearLine;
        err_ << "zurv-host recalc: nog " << formatCount(static_cast<std::int64_t>(failuresCounted_))
             << (failuresCounted_ == 1 ? " klant" : " klanten") << " mislukt, niet afzonderlijk getoond\n";
        failuresCounted_ = 0;
        // In Lines mode this repeats the progress after the line on uncounted reasons, so that the
        // totals come last.
        shownFinalState_ = false;
    }
    if (display_ == Display::Terminal) {
        show(Clock::now());
        err_ << "\n";
    } else if (!shownFinalState_) {
        show(Clock::now());
    }
    err_.flush();
}

double RecalcProgress::elapsedSeconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

std::int64_t RecalcProgress::ratePerSecond() const {
    const double seconds = elapsedSeconds();
    if (counts_.done == 0 || seconds <= 0) return 0;
    return static_cast<std::int64_t>(static_cast<double>(counts_.done) / seconds);
}

std::string RecalcProgress::progressText() const {
    // Rounded down, so 1.999 of 2.000 reads 99%; an empty run reads 100% instead of dividing by
    // zero.
    const std::size_t percent = counts_.total == 0 ? 100 : counts_.done * 100 / counts_.total;
    std::string text = "recalc: " + formatCount(static_cast<std::int64_t>(counts_.done)) + " van " +
                       formatCount(static_cast<std::int64_t>(counts_.total)) + " klanten (" + std::to_string(percent) +
                       "%), " + formatCount(ratePerSecond()) + " per seconde";
    // Failed clients are within done as well, since recalcClients sets done to the end of the
    // group.
    if (counts_.failed > 0) text += ", " + formatCount(static_cast<std::int64_t>(counts_.failed)) + " mislukt";
    return text;
}

void RecalcProgress::show(Clock::time_point now) {
    if (display_ == Display::Terminal)
        err_ << ClearLine << progressText();
    else
        err_ << progressText() << "\n";
    err_.flush();
    lastShown_ = now;
    shownFinalState_ = true;
}

}  // namespace woning::host
