#pragma once
// The numbers of a tape as the audit reads them: money in kopecks and
// quantities in thousandths, each a whole 64-bit count taken from the
// attribute's text (not from the model's floats, which lose kopecks beyond
// 167 772.16), and rates as written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ejscope::audit {

// A decimal number with "." as the decimal point (the walk's number form),
// rounded half away from zero to a whole count; nothing when the text is not
// such a number or its magnitude passes 10^11.
std::optional<std::int64_t> to_units(std::string_view text);

// The same number unrounded (a tax rate in percent).
std::optional<double> to_rate(std::string_view text);

// round(a × b / divisor), half away from zero; nothing when the product
// would pass the 64-bit range.
std::optional<std::int64_t> rounded_product(std::int64_t a, std::int64_t b, std::int64_t divisor);

// Kopecks as a decimal with two places: 53156 is "531.56", -5 is "-0.05".
std::string money_text(std::int64_t kopecks);

}  // namespace ejscope::audit
