/*
 * Computes the two receipt sums that the receipt and Z-report rules share: a line's signed amount
 * and the per-tax-code bases built from those amounts.
 */
#include "audit/receipt_sums.h"

#include <iterator>

namespace ejscope::audit {

std::int64_t signed_sum(const operation& line) {
  const bool adds = line.what == operation::role::sale || line.what == operation::role::surcharge;
  return adds ? line.sm : -line.sm;
}

std::optional<std::map<std::string, std::int64_t>> group_bases(const receipt& check) {
  if (check.cancels_unresolved > 0) return std::nullopt;
  std::map<std::string, std::int64_t> bases;
  for (auto line = check.operations.begin(); line != check.operations.end(); ++line) {
    if (line->cancelled) continue;
    std::string code = line->tx;
    if (code.empty() && line->ni) {
      // The reverse iterator starts at the line just before this one, so NI resolves to the
      // nearest earlier line with that N, cancelled or not.
      auto named = std::make_reverse_iterator(line);
      while (named != check.operations.rend() && named->n != line->ni) ++named;
      if (named != check.operations.rend()) code = named->tx;
    }
    if (code.empty() && check.taxes.size() == 1) code = check.taxes.front().tx;
    if (code.empty()) return std::nullopt;
    bases[code] += signed_sum(*line);
  }
  return bases;
}

}  // namespace ejscope::audit
