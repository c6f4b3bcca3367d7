#include <algorithm>
#include <vector>

#include "tape/tape_walker.h"

namespace ejscope {

void sort_documents(document_store& store) {
  // Only the documents held, slots 0 ... doc_index - 1: a trailing document
  // without its `MAC` stays where it is and is neither sorted in nor lost.
  // The documents move between slots as whole map nodes, without copying.
  using node = decltype(store.documents)::node_type;
  std::vector<node> held;
  std::vector<std::int32_t> slots;
  auto last = store.documents.lower_bound(store.doc_index);
  for (auto it = store.documents.lower_bound(0); it != last;) {
    slots.push_back(it->first);
    held.push_back(store.documents.extract(it++));
  }
  std::stable_sort(held.begin(), held.end(),
                   [](const node& a, const node& b) { return a.mapped().DI < b.mapped().DI; });
  for (std::size_t k = 0; k < held.size(); ++k) {
    held[k].key() = slots[k];
    store.documents.insert(last, std::move(held[k]));
  }
}

}  // namespace ejscope
