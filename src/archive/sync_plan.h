#pragma once
// What a sync asks the register for, read from the archive. Receipts are
// asked by period (the register tells a period's receipt numbers): from the
// newest archived receipt's minute, or from the typed start. Z-reports have
// no look-up by date, so they are asked by number after the newest archived
// one: as many as the DI numbering of the tape leaves room for between that
// Z-report and the newest archived document, and one more when that newest
// document is a receipt (the shift may have been closed since). With no
// Z-report archived yet they are walked upward from number 1 until a chunk
// brings none.
#include <cstdint>
#include <optional>
#include <string>

#include "archive/tape_archive.h"

namespace ejscope {

// "YYYY-MM-DDThh:mm": the start of the period whose receipts a sync asks;
// `typed` when given, else the newest archived receipt's minute, else empty
// (a first sync needs a typed start).
std::string sync_receipts_since(const tape_archive& archive, const register_key& key, const std::string& typed);

struct z_number_plan {
  std::int32_t first = 1;
  std::optional<std::int32_t> last;  // none: upward until a chunk brings none
  bool nothing() const { return last && *last < first; }
};

// Read after the receipts were synced: their DIs tell where Z-reports lie.
z_number_plan sync_z_numbers(const tape_archive& archive, const register_key& key);

}  // namespace ejscope
