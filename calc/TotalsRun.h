#pragma once

namespace woning::calc {

// The two category totals runs of a client.
enum class TotalsRun {
    Dwelling,  // "Woning.db": notional rental values and WOZ values per dwelling category
    Cost,      // "WoningAftr.db": debts and costs per cost category
};

}  // namespace woning::calc
