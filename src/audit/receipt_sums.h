#pragma once
// Sums of a receipt that several rules share.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "audit/audit_tape.h"

namespace ejscope::audit {

// The operation as it counts in the total: sales and surcharges add,
// refused sales and discounts subtract.
std::int64_t signed_sum(const operation& line);

// Per tax code, the receipt's lines after cancellations and discounts.
// A line without a tax code belongs to the line its NI names, else to the
// receipt's only tax group. Nothing when a line's group cannot be told or a
// cancellation names no line.
std::optional<std::map<std::string, std::int64_t>> group_bases(const receipt& check);

}  // namespace ejscope::audit
