#pragma once
// Which numbers a journal request counts: Z-report numbers or receipt
// numbers (each kind numbers its documents on its own). Both register
// protocols carry the kind as a digit in their requests.
namespace ejscope {

enum class number_kind { z_report = 0, receipt = 1 };

// The digit of the kind in a frame's data, a packet's body or an archive's row.
constexpr int kind_digit(number_kind kind) { return static_cast<int>(kind); }

}  // namespace ejscope
