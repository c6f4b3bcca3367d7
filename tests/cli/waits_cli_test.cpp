// The waits of the command line with standard error on a pipe, against a
// register that stops answering after the gateway's "Ready": --reply-wait
// ends every wait for a reply, --deadline the whole command (nothing that
// did not arrive whole is archived), the long waits are told in lines,
// --verbose tells each retry, the last line counts the documents that needed
// one, and hostile numbers for the options are refused.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "archive/tape_archive.h"
#include "integration/sim_harness.h"
#include "support/cli_run.h"

namespace ejscope {
namespace {

using sim::fault_kind;
using sim::register_protocol;
using testing::sim_harness;

using testing::cli_outcome;
using testing::temp_folder;

// Standard error on a pipe, as a script reading the program's lines has it.
cli_outcome run_piped(const temp_folder& dir, const std::string& args) {
  testing::cli_options options;
  options.error_on_pipe = true;
  return testing::run_cli_line(dir, args, options);
}

std::string connect_args(const sim_harness& sim, register_protocol p, int scale) {
  return std::string("--host 127.0.0.1 --port ") + std::to_string(sim.port(p)) + " --protocol " +
         (p == register_protocol::datecs ? "datecs" : "kelvora") + " --id-kind dev --id " + sim.identity().dev_id +
         " --timeout-scale " + std::to_string(scale);
}

sim::config tape_config(bool packet) {
  sim::config cfg = testing::sim_test_config(sim::make_tape(12));
  cfg.packet_bytes = 200;
  if (!packet) cfg.register_identity.set_firmware_date(2015, 11, 1);
  return cfg;
}

sim::fault_rule silent(std::optional<std::uint8_t> command, int skip = 0) {
  sim::fault_rule rule;
  rule.kind = fault_kind::silence;
  rule.command = command;
  rule.skip = skip;
  rule.times = -1;
  return rule;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Time-outs divided by 4: the protocols' own waits for one silent reply are
// 15 to 120 seconds, far above what the options ask.
constexpr int scale = 4;

struct silent_case {
  const char* name;
  register_protocol protocol;
  bool packet;
  std::uint8_t command;  // the command the register no longer answers
};

constexpr silent_case silent_cases[] = {
    {"datecs_fragments", register_protocol::datecs, false, 0xA7},
    {"kelvora_packets", register_protocol::kelvora, true, 0x10},
};

TEST(WaitsCli, ReplyWaitEndsEveryWaitOfASilentRegisterAndTellsIt) {
  for (const silent_case& c : silent_cases) {
    SCOPED_TRACE(c.name);
    sim_harness sim(tape_config(c.packet));
    sim.fault(silent(c.command));
    const cli_outcome r = run_piped(temp_folder{},
                                "fetch " + connect_args(sim, c.protocol, scale) + " --type check --from 1 --to 2 --reply-wait 2");
    ASSERT_TRUE(r.ended_by_itself()) << r.err;
    EXPECT_EQ(r.status, 3) << r.err;  // connected, the documents named incomplete
    EXPECT_TRUE(has(r.err, "documents that came incomplete")) << r.err;
    // Each silent wait is told once it passes the report time (5 s / scale), and when it ends.
    EXPECT_TRUE(has(r.err, "waiting for the register\xE2\x80\xA6, up to 0:02\n")) << r.err;
    EXPECT_TRUE(has(r.err, "no answer from the register after 0:02\n")) << r.err;
    // Two to three capped waits; the protocol's own would take a minute.
    EXPECT_LT(r.seconds, 30.0);
  }
}

TEST(WaitsCli, DeadlineEndsTheWholeCommand) {
  const struct {
    const char* name;
    register_protocol protocol;
    bool packet;
    sim::fault_rule fault;
    const char* command;
    int status;
  } cases[] = {
      // The gateway never says "Ready": not connected.
      {"handshake", register_protocol::kelvora, true,
       [] {
         sim::fault_rule r = silent(std::nullopt);
         r.on_handshake = true;
         return r;
       }(),
       "identify", 1},
      // Kelvora repeats every silent exchange: five documents would take many minutes.
      {"kelvora_fragments", register_protocol::kelvora, false, silent(0xA7), "fetch --type check --from 1 --to 5", 2},
      {"datecs_packets", register_protocol::datecs, true, silent(0x10), "fetch --type check --from 1 --to 5", 2},
      {"numbers", register_protocol::datecs, true, silent(0xEE),
       "numbers --since '01.03.16 08:00' --until '01.03.16 12:00'", 2},
      {"print", register_protocol::datecs, true, silent(0xEB), "print --type check --from 1 --to 2 --yes", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim_harness sim(tape_config(c.packet));
    sim.fault(c.fault);
    const std::string verb = c.command;
    const std::string rest = verb.substr(verb.find(' ') == std::string::npos ? verb.size() : verb.find(' '));
    const cli_outcome r = run_piped(temp_folder{},
                                verb.substr(0, verb.find(' ')) + " " + connect_args(sim, c.protocol, scale) + rest +
                                    " --deadline 3");
    ASSERT_TRUE(r.ended_by_itself()) << r.err;
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(has(r.err, "the deadline of 3 s passed")) << r.err;
    EXPECT_LT(r.seconds, 25.0);
  }
}

// A stream that goes silent inside the range: what came whole before it is
// archived, the document it cut and the rest are not.
TEST(WaitsCli, DeadlineKeepsOnlyWhatArrivedWhole) {
  sim_harness sim(tape_config(true));
  sim.fault(silent(0x21, 3));  // the fourth "continue" and all after it go unanswered
  const temp_folder dir;
  const cli_outcome r =
      run_piped(dir, "fetch " + connect_args(sim, register_protocol::kelvora, scale) + " --type check --from 1 --to 6 --deadline 3");
  ASSERT_TRUE(r.ended_by_itself()) << r.err;
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(has(r.err, "the deadline of 3 s passed")) << r.err;
  const auto archive = tape_archive::open(dir.file("ejscope.db"), tape_archive::access::read_only);
  ASSERT_TRUE(archive);
  const std::vector<std::int32_t> held = archive->held_numbers({}, number_kind::receipt, 1, 6);
  EXPECT_FALSE(held.empty());  // the documents before the silence
  EXPECT_LT(held.size(), 6u);
  for (std::int32_t n : held) {
    const auto docs = sim.tape().range(sim::kind_document, n, n);
    ASSERT_EQ(docs.size(), 1u) << n;
    EXPECT_EQ(archive->held_text({}, number_kind::receipt, n), docs[0]->text) << n;
  }
}

TEST(WaitsCli, VerboseTellsEachRetryAndTheLastLineCountsTheDocuments) {
  const struct {
    const char* name;
    register_protocol protocol;
    bool packet;
    fault_kind kind;
    std::uint8_t command;
    int skip;
    const char* note;
  } cases[] = {
      {"datecs_nak", register_protocol::datecs, false, fault_kind::nak, 0xA7, 3, "ejscope: retry: Datecs SEQ "},
      {"kelvora_crc", register_protocol::kelvora, true, fault_kind::bad_crc, 0x21, 2, "ejscope: retry: packet range "},
  };
  for (const auto& c : cases) {
    for (const bool verbose : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (verbose ? " verbose" : ""));
      sim_harness sim(tape_config(c.packet));
      sim::fault_rule once;
      once.kind = c.kind;
      once.command = c.command;
      once.skip = c.skip;
      sim.fault(once);
      const cli_outcome r = run_piped(temp_folder{},
                                  "fetch " + connect_args(sim, c.protocol, 60) + " --type check --from 1 --to 6" +
                                      (verbose ? " --verbose" : ""));
      ASSERT_TRUE(r.ended_by_itself()) << r.err;
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(has(r.err, c.note), verbose) << r.err;
      EXPECT_TRUE(has(r.err, "   retries: 1\n")) << r.err;  // the progress lines count it
      EXPECT_TRUE(has(r.err, "ejscope: documents that needed a retry: 1 (")) << r.err;
      // The last line of standard error.
      EXPECT_TRUE(r.err.ends_with("; retries in all: 1\n")) << r.err;
    }
  }
}

TEST(WaitsCli, HostileNumbersForTheWaitOptionsAreRefused) {
  sim_harness sim;
  const std::string connect = connect_args(sim, register_protocol::datecs, 60);
  for (const char* option : {"--reply-wait", "--deadline"}) {
    for (const char* value : {"-1", "0", "abc", "1.5", "99999999999999999999", "604801", "''"}) {
      SCOPED_TRACE(std::string(option) + " " + value);
      const cli_outcome r = run_piped(temp_folder{}, "identify " + connect + " " + option + " " + value);
      ASSERT_TRUE(r.ended_by_itself()) << r.err;
      EXPECT_NE(r.status, 0);
      EXPECT_TRUE(has(r.err, option)) << r.err;
    }
  }
  EXPECT_TRUE(sim.sim().requests().empty());  // nothing was sent
}

}  // namespace
}  // namespace ejscope
