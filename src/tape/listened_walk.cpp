#include "tape/listened_walk.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tape/tape_outline.h"
#include "tape/walk_pieces.h"

namespace ejscope {
namespace {

// Found elements pass to the walk a few hundred at a time, under one lock.
constexpr std::size_t spans_at_once = 256;

// The outline of a text, found on a thread of its own and handed to the walk
// as it grows; then the parse of the text's skeleton, whose root the walk
// takes last.
class outline_feed {
 public:
  explicit outline_feed(std::string_view text) : text_(text) {
    try {
      thread_ = std::thread([this] { scan(); });
    } catch (const std::system_error&) {
      scan();  // in place: the whole outline before the walk begins
    }
  }
  ~outline_feed() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  outline_feed(const outline_feed&) = delete;
  outline_feed& operator=(const outline_feed&) = delete;

  // The next element found, or nothing once the outline is done.
  std::optional<text_span> next() {
    if (taken_ == taking_.size()) {
      taking_.clear();
      taken_ = 0;
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !found_.empty() || done_; });
      taking_.swap(found_);
      if (taking_.empty()) return std::nullopt;
    }
    return taking_[taken_++];
  }
  // Once next() gave nothing: why the text as a whole is rejected, if it is,
  // and else its root element.
  const std::optional<std::string>& fault() const { return fault_; }
  pugi::xml_node root() const { return top_.document_element(); }

 private:
  struct stopped {};

  void scan() {
    try {
      std::vector<text_span> pending;
      outline_ = outline_tape(text_, [&](text_span span) {
        pending.push_back(span);
        if (pending.size() >= spans_at_once) publish(pending);
      });
      publish(pending);
      check_whole_text();
    } catch (const stopped&) {
    } catch (const std::exception& error) {
      fault_ = rejected(std::string("the outline of the text failed: ") + error.what());
    }
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
  }

  void publish(std::vector<text_span>& pending) {
    {
      std::lock_guard lock(mutex_);
      if (stopped_) throw stopped{};
      found_.insert(found_.end(), pending.begin(), pending.end());
    }
    pending.clear();
    changed_.notify_all();
  }

  void check_whole_text() {
    if (!outline_.readable) {
      fault_ = rejected("markup the walk cannot follow at byte " + std::to_string(outline_.fault_at));
      return;
    }
    frame_.emplace(text_, outline_);
    const pugi::xml_parse_result parsed = frame_->parse(top_);
    if (!parsed) {
      fault_ = parse_fault(parsed, frame_->tape_offset(parsed.offset));
    } else if (!single_top_element(top_)) {
      fault_ = rejected("more than one top-level element");
    } else if (outline_.stray_text_at != std::string_view::npos) {
      fault_ = rejected("text outside the root element at byte " + std::to_string(outline_.stray_text_at));
    }
  }

  std::string_view text_;
  // The scanning thread's own, until done_.
  tape_outline outline_;
  std::optional<skeleton> frame_;  // the bytes top_ was parsed in
  pugi::xml_document top_;
  std::optional<std::string> fault_;
  // Shared under the lock.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<text_span> found_;
  bool done_ = false, stopped_ = false;
  // The walk's own.
  std::vector<text_span> taking_;
  std::size_t taken_ = 0;
  std::thread thread_;
};

}  // namespace

void walk_tape_listened(tape_walker& walk, document_store& store, std::string_view text, walk_listener& listener) {
  outline_feed feed(text);
  element_parser parser;
  walk.clear();
  while (std::optional<text_span> span = feed.next()) {
    if (std::optional<std::string> fault = parser.parse(text, *span)) throw walk_error(store.doc_index, *fault);
    walk.walk_subtree(store, parser.element());
    listener.documents_completed(store);
  }
  if (feed.fault()) throw walk_error(store.doc_index, *feed.fault());
  // The root's attributes fill the store's own fields alone, which no
  // element reads: taken last, under the envelope's table, they file the
  // same values as taken first.
  const int current = walk.current;
  walk.current = tag_codes::RQ;
  walk.walk_attributes(store, feed.root());
  walk.current = current;
}

}  // namespace ejscope
