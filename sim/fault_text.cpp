/*
 * Maps fault kinds to their names and back, and parses one --fault text into either a rule or a
 * storm setting. The text is split on commas; its first part names a kind or is random, and every
 * later part must be key=value, applied to the storm or to the rule. Any bad part throws
 * invalid_argument with a message that starts with fault:.
 */
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "sim/simulator.h"

namespace ejscope::sim {

namespace {

struct named_kind {
  const char* name;
  fault_kind kind;
};

// Both lookups scan this table, so a kind absent from it prints as ? and cannot be parsed.
constexpr named_kind kind_names[] = {
    {"syn_before", fault_kind::syn_before},       {"syn_inside", fault_kind::syn_inside},
    {"stray_byte", fault_kind::stray_byte},       {"short_len", fault_kind::short_len},
    {"nak", fault_kind::nak},                     {"bad_checksum", fault_kind::bad_checksum},
    {"other_command", fault_kind::other_command}, {"kelvora_error", fault_kind::kelvora_error},
    {"bad_crc", fault_kind::bad_crc},             {"stream_stops", fault_kind::stream_stops},
    {"split", fault_kind::split},                 {"slow_sender", fault_kind::slow_sender},
    {"silence", fault_kind::silence},             {"close_connection", fault_kind::close_connection},
    {"wrong_ready", fault_kind::wrong_ready},     {"ready_split", fault_kind::ready_split},
    {"garbage", fault_kind::garbage},             {"oversized_packet", fault_kind::oversized_packet},
    {"length_past_end", fault_kind::length_past_end}, {"endless_stream", fault_kind::endless_stream},
};

// strtol must take the whole text: 12x and the empty text throw. With base 16, as for cmd, A7
// gives 167.
long number(const std::string& key, const std::string& value, int base = 10) {
  char* end = nullptr;
  const long n = std::strtol(value.c_str(), &end, base);
  if (value.empty() || *end != '\0') throw std::invalid_argument("fault: " + key + " is not a number: " + value);
  return n;
}

// Empty parts are kept: a,,b gives three parts, and the empty text gives one empty part, so
// parts[0] exists for any input.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at == text.size() || text[at] == separator) {
      parts.push_back(text.substr(start, at - start));
      start = at + 1;
    }
  }
  return parts;
}

fault_kind kind_of(const std::string& name) {
  const auto kind = fault_from_name(name);
  if (!kind) throw std::invalid_argument("fault: unknown kind " + name);
  return *kind;
}

}  // namespace

const char* fault_name(fault_kind kind) {
  for (const auto& k : kind_names) {
    if (k.kind == kind) return k.name;
  }
  return "?";
}

std::optional<fault_kind> fault_from_name(const std::string& name) {
  for (const auto& k : kind_names) {
    if (name == k.name) return k.kind;
  }
  return std::nullopt;
}

parsed_fault parse_fault(const std::string& text) {
  const std::vector<std::string> parts = split(text, ',');
  parsed_fault parsed;
  // For example split,param=4,times=-1 gives a rule, and random,seed=7,p=0.1,kinds=nak+silence
  // gives a storm.
  const bool storm = parts[0] == "random";
  random_faults r;
  fault_rule rule;
  if (!storm) rule.kind = kind_of(parts[0]);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::size_t equals = parts[i].find('=');
    if (equals == std::string::npos) throw std::invalid_argument("fault: expected key=value, got " + parts[i]);
    const std::string key = parts[i].substr(0, equals);
    const std::string value = parts[i].substr(equals + 1);
    if (key == "seed") {
      (storm ? r.seed : rule.seed) = static_cast<std::uint64_t>(number(key, value));
    } else if (key == "p") {
      char* end = nullptr;
      double& probability = storm ? r.probability : rule.probability;
      probability = std::strtod(value.c_str(), &end);
      // The negated test also rejects nan, which strtod parses.
      if (value.empty() || *end != '\0' || !(probability >= 0 && probability <= 1)) {
        throw std::invalid_argument("fault: p must be a number from 0 to 1");
      }
    } else if (storm && key == "kinds") {
      // Each name between plus signs must be known; a trailing plus leaves an empty name, which
      // throws.
      for (const std::string& name : split(value, '+')) r.kinds.push_back(kind_of(name));
    } else if (key == "interval") {
      (storm ? r.interval_ms : rule.interval_ms) = static_cast<int>(number(key, value));
    } else if (!storm && key == "cmd") {
      const long code = number(key, value, 16);
      // Values outside one byte throw rather than being narrowed into it.
      if (code < 0 || code > 0xFF) throw std::invalid_argument("fault: cmd must be one byte in hexadecimal");
      rule.command = static_cast<std::uint8_t>(code);
    } else if (!storm && key == "proto") {
      if (value != "datecs" && value != "kelvora") throw std::invalid_argument("fault: proto is datecs or kelvora");
      rule.protocol = value == "datecs" ? register_protocol::datecs : register_protocol::kelvora;
    } else if (!storm && key == "skip") {
      rule.skip = static_cast<int>(number(key, value));
    } else if (!storm && key == "times") {
      rule.times = static_cast<int>(number(key, value));
    } else if (!storm && key == "param") {
      rule.param = static_cast<int>(number(key, value));
    } else if (!storm && key == "text") {
      rule.text = value;
    } else if (!storm && key == "handshake") {
      // Any nonzero number sets it.
      rule.on_handshake = number(key, value) != 0;
    } else {
      // Also reached for keys valid only in rules when the text starts with random.
      throw std::invalid_argument("fault: unknown key " + key);
    }
  }
  // Exactly one of the two is set for each text.
  if (storm) {
    parsed.storm = r;
  } else {
    parsed.rule = rule;
  }
  return parsed;
}

}  // namespace ejscope::sim
