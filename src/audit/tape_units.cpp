#include "audit/tape_units.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace ejscope::audit {

namespace {

// A billion in kopecks, beyond any real sum; every whole count below it is a
// double exactly, and the sums of all the values a tape may hold stay within 64 bits.
constexpr double largest_units = 1e11;

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<double> to_rate(std::string_view text) {
  text = trim_blanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A digit or the point first: keeps out "inf", "nan" and a second sign.
  if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (end != text.data() + text.size() || error != std::errc() || !std::isfinite(value) || value > largest_units)
    return std::nullopt;
  return negative ? -value : value;
}

std::optional<std::int64_t> to_units(std::string_view text) {
  const std::optional<double> value = to_rate(text);
  if (!value) return std::nullopt;
  return static_cast<std::int64_t>(std::llround(*value));
}

std::optional<std::int64_t> rounded_product(std::int64_t a, std::int64_t b, std::int64_t divisor) {
  std::int64_t product = 0;
  if (divisor <= 0 || __builtin_mul_overflow(a, b, &product) || product == std::numeric_limits<std::int64_t>::min())
    return std::nullopt;
  const std::int64_t magnitude = product < 0 ? -product : product;
  const std::int64_t rounded = magnitude / divisor + (magnitude % divisor * 2 >= divisor ? 1 : 0);
  return product < 0 ? -rounded : rounded;
}

std::string money_text(std::int64_t kopecks) {
  const std::uint64_t magnitude =
      kopecks < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(kopecks) : static_cast<std::uint64_t>(kopecks);
  const std::uint64_t cents = magnitude % 100;
  return (kopecks < 0 ? "-" : "") + std::to_string(magnitude / 100) + (cents < 10 ? ".0" : ".") +
         std::to_string(cents);
}

}  // namespace ejscope::audit
