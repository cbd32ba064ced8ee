#pragma once

namespace woning::calc {

// What a totals run tells the window about its progress: started with the number of mappings,
// one step per mapping, finished (also after a failure, so a progress bar always returns to 0).
class TotalsProgress {
public:
    virtual ~TotalsProgress() = default;
    virtual void started(int steps) = 0;
    virtual void step() = 0;
    virtual void finished() = 0;
};

}  // namespace woning::calc
