#pragma once
// The request window's four caches of what the model already holds, per
// number kind (receipt numbers, Z-report numbers): the
// numbers fetched in fragment mode and the ranges assembled in packet mode.
// What an assembly fetched stays pending until the walk of its request
// succeeds; only then is it marked, so a failed request marks nothing.
#include <vector>

#include "retrieval/number_ranges.h"
#include "tape/number_map.h"
#include "protocol/number_kind.h"

namespace ejscope {

class fetch_caches {
 public:
  number_map& numbers(number_kind kind) { return kind == number_kind::z_report ? fetched_z_ : fetched_docs_; }
  const number_map& numbers(number_kind kind) const { return kind == number_kind::z_report ? fetched_z_ : fetched_docs_; }
  number_ranges& ranges(number_kind kind) { return kind == number_kind::z_report ? fetched_z_ranges_ : fetched_ranges_; }
  const number_ranges& ranges(number_kind kind) const { return kind == number_kind::z_report ? fetched_z_ranges_ : fetched_ranges_; }

  // A number of that kind came whole: marked at the commit.
  void pend_number(number_kind kind, int number);
  // A range of that kind came whole: joined at the commit.
  void pend_range(number_kind kind, const number_range& range);
  // Marks what is pending (the ranges only when record_ranges) and forgets it.
  void commit(bool record_ranges);
  void reset_pending();
  // Empties the caches and what is pending.
  void clear();

 private:
  number_map fetched_z_;
  number_map fetched_docs_;
  number_ranges fetched_ranges_;
  number_ranges fetched_z_ranges_;

  number_map* pending_cache_ = nullptr;
  std::vector<int> pending_numbers_;
  number_ranges* pending_interval_ = nullptr;
  std::vector<number_range> pending_ranges_;
};

}  // namespace ejscope
