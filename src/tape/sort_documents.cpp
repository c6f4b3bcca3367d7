#include <algorithm>
#include <numeric>
#include <vector>

#include "tape/tape_walker.h"

namespace ejscope {

void sort_documents(document_store& store) {
  // Only the documents held, slots 0 ... doc_index - 1: a trailing document
  // without its `MAC` stays where it is and is neither sorted in nor lost.
  // The order is found on indices, then each document is moved once to its
  // place; the slots keep their keys.
  const auto first = store.documents.lower_bound(0);
  const auto last = store.documents.lower_bound(store.doc_index);
  std::vector<std::size_t> order(static_cast<std::size_t>(last - first));
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return first[a].second.DI < first[b].second.DI; });
  std::vector<document> sorted;
  sorted.reserve(order.size());
  for (std::size_t k : order) sorted.push_back(std::move(first[k].second));
  for (std::size_t k = 0; k < sorted.size(); ++k) first[k].second = std::move(sorted[k]);
}

}  // namespace ejscope
