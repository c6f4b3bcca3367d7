#pragma once
// What the command-line tests of the archive share: the connection options for the in-process simulator and
// the document numbers the simulator was asked for.
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "integration/sim_harness.h"
#include "support/cli_run.h"

namespace ejscope::archive_cli {

using testing::sim_harness;

using testing::cli_outcome;
using testing::file_bytes;
using testing::run_cli_line;
using testing::temp_folder;

inline std::string connect_args(const sim_harness& sim, sim::register_protocol p) {
  return std::string("--host 127.0.0.1 --port ") + std::to_string(sim.port(p)) + " --protocol " +
         (p == sim::register_protocol::datecs ? "datecs" : "kelvora") + " --id 3000123456 --timeout-scale 60";
}

inline sim::config fragment_config(std::string tape = sim::make_tape(30)) {
  sim::config cfg = testing::sim_test_config(std::move(tape));
  cfg.register_identity.set_firmware_date(2015, 11, 1);
  return cfg;
}

inline std::int32_t le32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(v);
}

// The document numbers the register was asked for since the records were
// cleared, of one kind (0 Z-report numbers, 1 receipt numbers; -1 both): A7h
// frames in fragment mode (their data begins with the kind and the number),
// range requests in packet mode (every number of the range).
inline std::set<int> asked_numbers(const sim::simulator& s, int kind = -1) {
  std::set<int> numbers;
  for (const sim::recorded_request& r : s.requests()) {
    if (r.kind == sim::request_kind::frame && r.command == 0xA7) {
      // "type,number,fragment" (Datecs) or "password;type;number;fragment;" (Kelvora).
      std::vector<std::string> fields(1);
      for (char ch : r.data) {
        if (ch == ',' || ch == ';') fields.emplace_back();
        else fields.back() += ch;
      }
      const std::size_t at = r.protocol == sim::register_protocol::kelvora ? 2 : 1;
      if (fields.size() > at && (kind < 0 || std::atoi(fields[at - 1].c_str()) == kind))
        numbers.insert(std::atoi(fields[at].c_str()));
    } else if (r.kind == sim::request_kind::packet && r.command == 0x10 && r.bytes.size() >= 14 &&
               (kind < 0 || static_cast<unsigned char>(r.bytes[5]) == kind)) {
      for (std::int64_t n = le32(r.bytes, 6); n <= le32(r.bytes, 10); ++n) numbers.insert(static_cast<int>(n));
    }
  }
  return numbers;
}

// Two archive files a reader must refuse: a text file, and an SQLite file
// of a schema newer than this program's.
inline void write_not_sqlite(const std::filesystem::path& p) { std::ofstream(p) << "shop notes, not a database\n"; }
inline void write_newer_schema(const std::filesystem::path& p) {
  sqlite3* db = nullptr;
  sqlite3_open(p.c_str(), &db);
  sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

inline std::set<int> range_set(int first, int last) {
  std::set<int> s;
  for (int n = first; n <= last; ++n) s.insert(n);
  return s;
}

}  // namespace ejscope::archive_cli
