/*
 * Collects what the simulator's sessions report: each request as received and each print job,
 * under one mutex so several connections can report at once. When a file name was given, each
 * event is also appended as one text line and flushed at once. Requests are kept in memory only
 * when asked, print jobs always. The readers return copies, so a caller gets a snapshot while
 * sessions keep adding.
 */
#include "sim/recorder.h"

#include <cstdio>

namespace ejscope::sim {

namespace {

const char* protocol_name(register_protocol p) { return p == register_protocol::datecs ? "datecs" : "kelvora"; }

const char* kind_name(request_kind k) {
  switch (k) {
    case request_kind::access_request: return "access";
    case request_kind::frame: return "frame";
    case request_kind::packet: return "packet";
  }
  return "?";
}

// Writes each byte as two uppercase hex digits, so "\x01A" becomes "0141". The cast through
// unsigned char keeps bytes of 80h and above from sign-extending into eight digits. pair has room
// for two digits and the terminator.
std::string hex(const std::string& bytes) {
  std::string text;
  char pair[4];
  for (const char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    text += pair;
  }
  return text;
}

}  // namespace

// An empty name leaves file_ closed, so request and print then write nothing to disk. Append mode
// adds to the lines of earlier runs.
recorder::recorder(const std::string& file, bool keep_requests) : keep_requests_(keep_requests) {
  if (!file.empty()) file_.open(file, std::ios::app | std::ios::binary);
}

void recorder::request(recorded_request r) {
  std::lock_guard lock(mutex_);
  if (file_.is_open()) {
    // One line per request, e.g. "datecs frame refused (impossible LEN) 01..."; the flush puts it
    // on disk before the next request arrives.
    file_ << protocol_name(r.protocol) << ' ' << kind_name(r.kind) << ' '
          << (r.valid ? std::string(r.repeat ? "repeat" : "ok") : "refused (" + r.problem + ")") << ' ' << hex(r.bytes)
          << '\n'
          << std::flush;
  }
  // The move comes after the line is written, because the line still reads r.
  if (keep_requests_) requests_.push_back(std::move(r));
}

void recorder::print(printed_range job) {
  std::lock_guard lock(mutex_);
  if (file_.is_open()) {
    file_ << protocol_name(job.protocol) << " print " << job.first << ".." << job.last << ':';
    for (const int number : job.documents) file_ << ' ' << number;
    file_ << '\n' << std::flush;
  }
  printed_.push_back(std::move(job));
}

void recorder::connection() {
  std::lock_guard lock(mutex_);
  ++connections_;
}

std::vector<recorded_request> recorder::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<printed_range> recorder::printed() const {
  std::lock_guard lock(mutex_);
  return printed_;
}

int recorder::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

// Resets only what is held in memory; lines already in the file stay.
void recorder::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
  printed_.clear();
  connections_ = 0;
}

}  // namespace ejscope::sim
