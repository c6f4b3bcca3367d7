/*
 * Holds the fetched-number and fetched-range caches for each kind, along with the current
 * request's pending marks. Only commit writes those marks into a cache, and both commit and clear
 * forget them.
 */
#include "retrieval/fetch_caches.h"

namespace ejscope {

void fetch_caches::pend_number(number_kind kind, int number) {
  pending_cache_ = &numbers(kind);
  pending_numbers_.push_back(number);
}

void fetch_caches::pend_range(number_kind kind, const number_range& range) {
  pending_interval_ = &ranges(kind);
  pending_ranges_.push_back(range);
}

void fetch_caches::commit(bool record_ranges) {
  // Each number is marked with the value 1.
  if (pending_cache_ != nullptr)
    for (int n : pending_numbers_) pending_cache_->set(n, 1);
  if (record_ranges && pending_interval_ != nullptr)
    for (const number_range& r : pending_ranges_) pending_interval_->join(r.lo, r.hi);
  reset_pending();
}

void fetch_caches::reset_pending() {
  pending_cache_ = nullptr;
  pending_numbers_.clear();
  pending_interval_ = nullptr;
  pending_ranges_.clear();
}

void fetch_caches::clear() {
  fetched_z_.clear();
  fetched_docs_.clear();
  fetched_ranges_.clear();
  fetched_z_ranges_.clear();
  reset_pending();
}

}  // namespace ejscope
