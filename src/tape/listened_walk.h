#pragma once
// The walk of a tape text whose listener takes the documents as they
// complete. The outline of the text runs ahead on a second thread, and each
// element is parsed and walked as soon as it is found; the checks of the
// text as a whole (its skeleton, a second root, text outside the root) come
// once the outline is done. Any fault fails the walk with the fault found,
// and what the listener took is then void.
#include <string_view>

#include "tape/tape_walker.h"

namespace ejscope {

void walk_tape_listened(tape_walker& walk, document_store& store, std::string_view text, walk_listener& listener);

}  // namespace ejscope
