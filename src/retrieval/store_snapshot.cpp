#include "retrieval/store_snapshot.h"

namespace ejscope {

store_snapshot::store_snapshot(const document_store& store)
    : version_(store.V),
      doc_index_(store.doc_index),
      check_no_min_(store.receipt_no_min),
      check_no_max_(store.receipt_no_max),
      z_no_min_(store.z_no_min),
      z_no_max_(store.z_no_max) {
  if (auto it = store.documents.find(doc_index_); it != store.documents.end()) open_document_ = it->second;
  if (auto it = store.macs.find(doc_index_); it != store.macs.end()) open_mac_ = it->second;
}

void store_snapshot::restore(document_store& store) const {
  store.documents.erase_from(doc_index_);
  while (!store.macs.empty() && store.macs.rbegin()->first >= doc_index_) store.macs.erase(store.macs.rbegin()->first);
  if (open_document_) store.documents[doc_index_] = *open_document_;
  if (open_mac_) store.macs[doc_index_] = *open_mac_;
  store.V = version_;
  store.doc_index = doc_index_;
  store.receipt_no_min = check_no_min_;
  store.receipt_no_max = check_no_max_;
  store.z_no_min = z_no_min_;
  store.z_no_max = z_no_max_;
}

}  // namespace ejscope
