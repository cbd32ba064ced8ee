#pragma once

// The two totals marks: true while the category totals stored in the client's totals record match
// the rows of their table. Module-wide, true when the library is loaded (the stored totals are
// taken as current), and kept across calls of GetWoning. The row events of the dwelling and the
// cost table set them false; only a totals run sets them true again.
namespace woning::data {

inline bool InkomstenTotalsCurrent = true;
inline bool AftrekTotalsCurrent = true;

}  // namespace woning::data
