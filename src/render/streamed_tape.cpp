#include "render/streamed_tape.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "render/render_error.h"
#include "render/text_rules.h"
#include "tape/number_map.h"
#include "tape/tape_walker.h"

namespace ejscope {
namespace {

// The walk met a document the sort would move.
struct not_in_order {};
// The layout gave up (its failure is rethrown once the walk has stopped).
struct layout_stopped {};

// The display goes to the drain about a megabyte at a time: few writes, and
// little held.
constexpr std::size_t drain_block = std::size_t{1} << 20;
// Documents go from the walk to the layout in batches, one lock for many;
// and at most a few batches wait, so the walk never runs far ahead.
constexpr std::size_t batch_documents = 64;
constexpr std::size_t waiting_batches = 16;

// Documents of consecutive slots, from first_slot on.
struct document_batch {
  int first_slot = 0;
  std::vector<document> documents;
};

// The layout's side: the range's first and last slots are found as the
// documents come; a document is laid out once it is sure to lie in the
// range, and passed over once it is sure not to. The documents stay in their
// batches, which go back to the walk's thread once none of theirs can be laid
// out any more: each thread frees only what it allocated, and the two never
// wait on each other's memory.
class range_layout {
 public:
  range_layout(const render_settings& settings, int first, int last, display_lines& display, display_drain* drain)
      : settings_(settings),
        first_(settings.document_type, first, position_side::first),
        last_(settings.document_type, last, position_side::last),
        display_(display),
        drain_(drain) {}

  // Lays out what it can; the batches it is done with go to `spent`.
  void take(document_batch&& batch, std::vector<document_batch>& spent) {
    const document_batch& held = held_.emplace_back(std::move(batch));
    int slot = held.first_slot;
    for (const document& d : held.documents) accept(d, slot++);
    release(false);
    const int needed = pending_.empty() ? slot : pending_.front().first;
    while (!held_.empty() && held_.front().first_slot + static_cast<int>(held_.front().documents.size()) <= needed) {
      spent.push_back(std::move(held_.front()));
      held_.pop_front();
    }
    if (drain_ != nullptr && display_.saved_bytes().size() >= drain_block) drain_->take(display_);
  }

  // The number of failures, once every slot of the tape was taken.
  int finish(int slots) {
    if (slots == 0) {
      display_.append(no_data_line());
      return 0;
    }
    release(true);
    return pass_->finish();
  }

 private:
  void accept(const document& d, int slot) {
    if (slot == 0) pass_.emplace(settings_, d.FN, z_doc_map_, fetched_z_, display_);
    first_.see(d, slot);
    last_.see(d, slot);
    const bool past_range = last_.settled() && slot > last_.position();
    if (pass_->lays_out(d) && !past_range) pending_.emplace_back(slot, &d);
  }

  // Lays out the pending documents sure to lie in the range, in slot order,
  // and drops those sure not to. The first slot's position never goes back,
  // nor does the last's: a document is in the range once the first is settled
  // and the last has reached it.
  void release(bool at_end) {
    while (!pending_.empty() && pending_.front().first < first_.position()) pending_.pop_front();
    if (!first_.settled() && !at_end) return;
    for (; !pending_.empty() && pending_.front().first <= last_.position(); pending_.pop_front())
      pass_->render(*pending_.front().second, pending_.front().first);
    if (last_.settled() || at_end) pending_.clear();
  }

  const render_settings& settings_;
  position_scan first_, last_;
  display_lines& display_;
  display_drain* drain_;
  number_map z_doc_map_, fetched_z_;
  std::optional<layout_pass> pass_;  // from slot 0 on, which gives the pass its FN
  std::deque<document_batch> held_;  // the batches whose documents may yet be laid out
  std::deque<std::pair<int, const document*>> pending_;  // (slot, document in held_) that may yet be laid out
};

// Carries the batches from the walk's thread to the layout's, and the spent
// ones back; or hands them to the layout at once when it has no thread of
// its own.
class batch_channel {
 public:
  explicit batch_channel(range_layout& layout) : layout_(layout) {}

  void lay_out_in_place() { in_place_ = true; }

  // Waits while the layout is behind. Throws layout_stopped when it gave up.
  // The batches the layout is done with are freed here, on the walk's thread.
  void send(document_batch&& batch) {
    std::vector<document_batch> spent;
    if (in_place_) return layout_.take(std::move(batch), spent);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || batches_.size() < waiting_batches; });
    if (stopped_) throw layout_stopped{};
    batches_.push_back(std::move(batch));
    spent.swap(spent_);
    changed_.notify_all();
  }
  // The layout thread's loop; a failure of the layout stops the channel and
  // is kept for the walk's side.
  void lay_out() {
    try {
      std::vector<document_batch> spent;
      while (std::optional<document_batch> batch = receive(spent)) layout_.take(std::move(*batch), spent);
    } catch (...) {
      failure_ = std::current_exception();
      stop();
    }
  }
  // No more batches: the layout takes those waiting, then ends.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }
  // Either side gives up; the batches waiting are dropped.
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }
  // Once the layout thread is joined: its failure, if any, is thrown.
  void rethrow_failure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // The next batch, once the spent ones are handed back.
  std::optional<document_batch> receive(std::vector<document_batch>& spent) {
    std::unique_lock lock(mutex_);
    for (document_batch& batch : spent) spent_.push_back(std::move(batch));
    spent.clear();
    changed_.wait(lock, [&] { return stopped_ || closed_ || !batches_.empty(); });
    if (stopped_ || batches_.empty()) return std::nullopt;
    document_batch batch = std::move(batches_.front());
    batches_.pop_front();
    changed_.notify_all();
    return batch;
  }

  range_layout& layout_;
  bool in_place_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<document_batch> batches_;
  std::vector<document_batch> spent_;  // back to the walk's thread, to be freed there
  bool closed_ = false, stopped_ = false;
  std::exception_ptr failure_;
};

// The walk's side: takes each document from the store as the walk completes
// it, checks that the `DI` rise, and sends the documents on in batches.
class walk_side final : public walk_listener {
 public:
  explicit walk_side(batch_channel& channel) : channel_(channel) { batch_.documents.reserve(batch_documents); }

  void documents_completed(document_store& store) override {
    take_completed(store);
    if (batch_.documents.size() >= batch_documents) send();
  }

  // The documents the walk completed last, sent; the number of slots.
  int finish(document_store& store) {
    take_completed(store);
    if (!batch_.documents.empty()) send();
    return next_slot_;
  }

 private:
  void take_completed(document_store& store) {
    auto entry = store.documents.begin();
    for (; next_slot_ < store.doc_index; ++next_slot_) {
      // A slot the walk left unfilled reads as an empty document.
      const bool filled = entry != store.documents.end() && entry->first == next_slot_;
      document& d = batch_.documents.emplace_back(filled ? std::move((entry++)->second) : document{});
      const int di = truncate_number(d.DI);
      if (std::isnan(d.DI) || (next_slot_ > 0 && di <= previous_di_)) throw not_in_order{};
      previous_di_ = di;
    }
    store.documents.erase_before(store.doc_index);
    store.macs.erase_before(store.doc_index);
  }

  void send() {
    channel_.send(std::move(batch_));
    batch_ = document_batch{next_slot_, {}};
    batch_.documents.reserve(batch_documents);
  }

  batch_channel& channel_;
  document_batch batch_;
  int next_slot_ = 0;  // the slots below it are taken
  int previous_di_ = 0;
};

// Runs the channel's layout on a thread of its own while it lives, or in
// place when no thread can be had.
class layout_thread {
 public:
  explicit layout_thread(batch_channel& channel) : channel_(channel) {
    try {
      thread_ = std::thread([this] { channel_.lay_out(); });
    } catch (const std::system_error&) {
      channel_.lay_out_in_place();
    }
  }
  ~layout_thread() {
    if (thread_.joinable()) thread_.join();
  }
  layout_thread(const layout_thread&) = delete;
  layout_thread& operator=(const layout_thread&) = delete;

 private:
  batch_channel& channel_;
  std::thread thread_;
};

}  // namespace

std::optional<int> render_tape_in_order(std::string_view tape, const render_settings& settings,
                                        std::string_view first_text, std::string_view last_text,
                                        display_lines& display, display_drain* drain) {
  int first = 0, last = 0;
  try {
    first = integer_value(first_text);
    last = integer_value(last_text);
  } catch (const render_error&) {
    return std::nullopt;
  }
  // The layout runs beside the walk on a second thread: the render then
  // takes little more than the walk.
  range_layout layout(settings, first, last, display, drain);
  batch_channel channel(layout);
  int slots = 0;
  bool walked = false;
  {
    layout_thread laying_out(channel);
    walk_side taking(channel);
    try {
      document_store store;
      tape_walker walk;
      walk_tape(walk, store, tape, &taking);
      slots = taking.finish(store);
      walked = true;
      channel.close();
    } catch (const layout_stopped&) {
    } catch (const walk_error&) {
      channel.stop();
    } catch (const not_in_order&) {
      channel.stop();
    } catch (...) {
      channel.stop();
      throw;
    }
  }
  channel.rethrow_failure();
  if (!walked) return std::nullopt;
  return layout.finish(slots);
}

}  // namespace ejscope
