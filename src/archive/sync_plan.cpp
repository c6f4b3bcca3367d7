/*
 * Derives a sync's requests from what the archive already holds. Receipts get a period start.
 * Z-reports get a number range worked out from the DI positions of the newest archived Z-report
 * and the newest document.
 */
#include "archive/sync_plan.h"

#include <algorithm>
#include <limits>

namespace ejscope {

std::string sync_receipts_since(const tape_archive& archive, const register_key& key, const std::string& typed) {
  if (!typed.empty()) return typed;
  const std::optional<archived_place> receipt = archive.newest(key, number_kind::receipt);
  // The minute is the first 16 characters of the stored moment, "YYYY-MM-DDThh:mm"; a shorter or
  // empty moment gives an empty start.
  if (!receipt || receipt->moment.size() < 16) return {};
  return receipt->moment.substr(0, 16);
}

z_number_plan sync_z_numbers(const tape_archive& archive, const register_key& key) {
  z_number_plan plan;
  const std::optional<archived_place> z = archive.newest(key, number_kind::z_report);
  if (!z) return plan;
  // A newest document of any kind exists here, because a Z-report was found.
  const archived_place newest = *archive.newest(key, std::nullopt);
  // Counts the DIs after the Z-report, up to the newest document, that the archive does not hold.
  // With the Z at DI 100, a newest receipt at DI 110 and all ten DIs held, room is 0 + 1 = 1, so
  // first equals last.
  std::int64_t room = newest.di - z->di - archive.held_between(key, z->di, newest.di);
  if (newest.kind == number_kind::receipt) ++room;
  constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
  const std::int64_t first = std::int64_t{z->number} + 1;
  plan.first = static_cast<std::int32_t>(std::min(first, top));
  // last is held between first - 1, which makes nothing() true, and the int32 maximum.
  plan.last = static_cast<std::int32_t>(std::clamp<std::int64_t>(first + std::max<std::int64_t>(room, 0) - 1,
                                                                  std::int64_t{plan.first} - 1, top));
  return plan;
}

}  // namespace ejscope
