#pragma once
// What a walk may change in the document store, remembered before it so
// that a walk that fails leaves the store as it was: the walk only adds
// slots from doc_index on and widens the number ranges, so the snapshot
// keeps those values and the one slot and MAC record a walk may continue,
// not a copy of the store.
#include <optional>

#include "tape/documents.h"

namespace ejscope {

class store_snapshot {
 public:
  explicit store_snapshot(const document_store& store);
  // Drops every slot and MAC record added since, and puts the rest back.
  void restore(document_store& store) const;

 private:
  float version_;
  int doc_index_;
  int check_no_min_, check_no_max_, z_no_min_, z_no_max_;
  std::optional<document> open_document_;  // the slot at doc_index, when it existed
  std::optional<mac> open_mac_;       // the MAC record at doc_index, when it existed
};

}  // namespace ejscope
