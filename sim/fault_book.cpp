/*
 * Decides, for each exchange, whether a fault is injected and which. draw walks the test rules in
 * the order they were added, each with its own seeded generator, and the first that matches, has
 * no skip left and wins its roll strikes; only when none does is the seeded storm asked. fits
 * filters kinds by the exchange they can act on, and with_defaults fills unset parameters. Each
 * struck kind is appended to the list that injected and injected_kinds report, all under the one
 * mutex.
 */
#include "sim/fault_book.h"

#include <algorithm>

namespace ejscope::sim {

namespace {

// The storm picks only kinds listed here, by index into the fitting ones, so this order decides
// which kind a given seed yields.
constexpr fault_kind all_kinds[] = {
    fault_kind::syn_before,   fault_kind::syn_inside,    fault_kind::stray_byte,    fault_kind::short_len,
    fault_kind::nak,          fault_kind::bad_checksum,  fault_kind::other_command, fault_kind::kelvora_error,
    fault_kind::bad_crc,      fault_kind::stream_stops,  fault_kind::split,         fault_kind::slow_sender,
    fault_kind::silence,      fault_kind::close_connection, fault_kind::wrong_ready, fault_kind::ready_split,
    fault_kind::garbage,      fault_kind::oversized_packet, fault_kind::length_past_end, fault_kind::endless_stream,
};

// These kinds fit frames and packets alike, and handshakes only for rules set with on_handshake.
bool transport_kind(fault_kind kind) {
  return kind == fault_kind::split || kind == fault_kind::slow_sender || kind == fault_kind::silence ||
         kind == fault_kind::close_connection || kind == fault_kind::garbage;
}

}  // namespace

// For example a stream_stops rule fits a packet only when that packet carries document bytes,
// kelvora_error fits only Kelvora frames, and a rule with on_handshake fits nothing but
// handshakes.
bool fits(fault_kind kind, const exchange_info& info, bool on_handshake) {
  switch (info.what) {
    case exchange::handshake:
      return kind == fault_kind::wrong_ready || kind == fault_kind::ready_split || (on_handshake && transport_kind(kind));
    case exchange::packet:
      if (on_handshake) return false;
      if (kind == fault_kind::stream_stops || kind == fault_kind::endless_stream) return info.carries_document;
      return kind == fault_kind::bad_crc || kind == fault_kind::oversized_packet ||
             kind == fault_kind::length_past_end || transport_kind(kind);
    case exchange::frame:
      if (on_handshake) return false;
      switch (kind) {
        case fault_kind::kelvora_error: return info.protocol == register_protocol::kelvora;
        case fault_kind::bad_crc:
        case fault_kind::stream_stops:
        case fault_kind::oversized_packet:
        case fault_kind::length_past_end:
        case fault_kind::endless_stream:
        case fault_kind::wrong_ready:
        case fault_kind::ready_split: return false;
        default: return true;
      }
  }
  return false;
}

void fault_book::add(const fault_rule& rule) {
  std::lock_guard lock(mutex_);
  // A generator per rule keeps its probability draws apart from those of other rules and of the
  // storm.
  rules_.push_back({rule, std::mt19937_64(rule.seed)});
}

void fault_book::set_storm(const random_faults& storm) {
  std::lock_guard lock(mutex_);
  storm_ = storm;
  // Reseeding restarts the storm's sequence, so the same seed over the same exchanges gives the
  // same faults again.
  random_.seed(storm.seed);
}

void fault_book::clear() {
  std::lock_guard lock(mutex_);
  // The injected list and the storm generator are left as they are, so the counts still cover
  // faults struck before clear.
  rules_.clear();
  storm_.reset();
}

int fault_book::injected() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(injected_.size());
}

std::vector<fault_kind> fault_book::injected_kinds() const {
  std::lock_guard lock(mutex_);
  return injected_;
}

// Zero or negative values count as unset: a split with param -5 and interval 0 becomes param 3 and
// interval 20. Texts are filled only when empty.
chosen_fault fault_book::with_defaults(fault_kind kind, int param, int interval_ms, std::string text) const {
  chosen_fault fault{kind, param, interval_ms, std::move(text)};
  const auto fill = [](int& value, int fallback) {
    if (value <= 0) value = fallback;
  };
  switch (kind) {
    case fault_kind::syn_before: fill(fault.param, 3); fill(fault.interval_ms, 20); break;
    case fault_kind::stray_byte: fill(fault.param, 'Z'); break;
    case fault_kind::other_command: fill(fault.interval_ms, 20); break;
    case fault_kind::split: fill(fault.param, 3); fill(fault.interval_ms, 20); break;
    case fault_kind::slow_sender: fill(fault.interval_ms, 1000); break;
    case fault_kind::ready_split: fill(fault.interval_ms, 50); break;
    case fault_kind::kelvora_error: if (fault.text.empty()) fault.text = "0CD0"; break;
    case fault_kind::wrong_ready: if (fault.text.empty()) fault.text = "ready"; break;
    case fault_kind::garbage: fill(fault.param, 600); break;
    case fault_kind::length_past_end: fill(fault.param, 1000); break;
    default: break;
  }
  return fault;
}

std::optional<chosen_fault> fault_book::draw(const exchange_info& info) {
  std::lock_guard lock(mutex_);
  for (armed_rule& armed : rules_) {
    fault_rule& rule = armed.rule;
    // A rule with times 0 is spent; a negative times is never decremented, so such a rule strikes
    // on every match. skip counts matching exchanges before the first strike: with skip 2 and
    // times 1, the third matching exchange gets the fault and no later one does.
    if (rule.times == 0 || !fits(rule.kind, info, rule.on_handshake)) continue;
    if (rule.command && *rule.command != info.command) continue;
    if (rule.protocol && *rule.protocol != info.protocol) continue;
    if (rule.skip > 0) {
      --rule.skip;
      continue;
    }
    // A roll is drawn only when probability is below 1, so a certain rule leaves its generator
    // untouched; a rule that loses the roll is not spent, and the rules after it still get their
    // turn.
    if (rule.probability < 1.0 && std::uniform_real_distribution<double>(0.0, 1.0)(armed.random) >= rule.probability)
      continue;
    if (rule.times > 0) --rule.times;
    injected_.push_back(rule.kind);
    return with_defaults(rule.kind, rule.param, rule.interval_ms, rule.text);
  }
  return draw_storm(info);
}

// Runs with the mutex already held by draw. An empty kinds list means every listed kind except
// slow_sender and endless_stream.
std::optional<chosen_fault> fault_book::draw_storm(const exchange_info& info) {
  if (!storm_) return std::nullopt;
  std::vector<fault_kind> candidates;
  for (const fault_kind kind : all_kinds) {
    const bool wanted = storm_->kinds.empty() ? kind != fault_kind::slow_sender && kind != fault_kind::endless_stream
                                              : std::find(storm_->kinds.begin(), storm_->kinds.end(), kind) !=
                                                    storm_->kinds.end();
    const bool tellable = !(kind == fault_kind::other_command && info.protocol == register_protocol::datecs);
    if (wanted && tellable && fits(kind, info, false)) candidates.push_back(kind);
  }
  // Both draws happen for every exchange so that the sequence depends on the seed alone.
  const double roll = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
  const std::uint64_t pick = random_();
  // With probability 0.1, a roll of 0.05 injects; with three candidates and a pick of 7 the kind
  // is candidates[1].
  if (candidates.empty() || roll >= storm_->probability) return std::nullopt;
  const fault_kind kind = candidates[pick % candidates.size()];
  injected_.push_back(kind);
  return with_defaults(kind, 0, storm_->interval_ms, {});
}

}  // namespace ejscope::sim
