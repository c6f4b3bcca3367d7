/*
 * Keeps an ascending, disjoint list of ranges. join merges a new range with every range it
 * overlaps or touches, and uncovered walks the list to find the gaps in a query.
 */
#include "retrieval/number_ranges.h"

#include <algorithm>

namespace ejscope {

bool number_ranges::covers(std::int32_t first, std::int32_t last) const {
  // One range is enough, because join has already merged every touching neighbour.
  return std::any_of(ranges_.begin(), ranges_.end(),
                     [&](const number_range& r) { return r.lo <= first && r.hi >= last; });
}

std::vector<number_range> number_ranges::uncovered(std::int32_t first, std::int32_t last) const {
  std::vector<number_range> parts;
  if (first > last) return parts;
  // 64-bit cursor: the number after a range ending at INT32_MAX does not exist.
  std::int64_t next = first;
  // Example: stored [5, 9] and [15, 20], with query [1, 30], give [1, 4], [10, 14] and [21, 30].
  for (const number_range& r : ranges_) {
    if (next > last) break;
    if (r.hi < next) continue;
    if (r.lo > last) break;
    if (r.lo > next) parts.push_back({static_cast<std::int32_t>(next), r.lo - 1});
    next = static_cast<std::int64_t>(r.hi) + 1;
  }
  if (next <= last) parts.push_back({static_cast<std::int32_t>(next), last});
  return parts;
}

void number_ranges::join(std::int32_t lo, std::int32_t hi) {
  if (lo > hi) return;
  number_range joined{lo, hi};
  std::vector<number_range> out;
  out.reserve(ranges_.size() + 1);
  bool placed = false;
  for (const number_range& r : ranges_) {
    // Adjacent ranges count as touching, so [1, 4] joined with [5, 8] gives [1, 8]. The 64-bit
    // sums avoid overflow at INT32_MAX.
    if (static_cast<std::int64_t>(r.hi) + 1 < joined.lo) {
      out.push_back(r);  // wholly before, not touching
    } else if (static_cast<std::int64_t>(joined.hi) + 1 < r.lo) {
      // The joined range is placed before the first range that lies wholly after it, which keeps
      // the list ascending.
      if (!placed) out.push_back(joined);
      placed = true;
      out.push_back(r);  // wholly after, not touching
    } else {
      joined.lo = std::min(joined.lo, r.lo);
      joined.hi = std::max(joined.hi, r.hi);
    }
  }
  if (!placed) out.push_back(joined);
  ranges_ = std::move(out);
}

}  // namespace ejscope
