// ejscope identify as a program against the in-process simulator: what it
// prints, its messages on standard error and its exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "integration/sim_harness.h"
#include "support/cli_run.h"

namespace ejscope {
namespace {

using testing::sim_harness;
using testing::sim_test_config;

using testing::cli_outcome;

// Runs ejscope identify with the arguments (already quoted for the shell).
// scale divides every time-out. interrupt_after: when not empty, the program
// gets SIGINT (Ctrl-C) after that many seconds.
cli_outcome run_identify(const std::string& args, int scale = 400, const std::string& interrupt_after = {}) {
  // Each run gets a fresh temp_folder as its working folder, and --timeout-scale is appended after
  // the caller's arguments, so every call carries a scale: 400 unless the test passes its own.
  const testing::temp_folder folder;
  testing::cli_options options;
  options.interrupt_after = interrupt_after;
  return testing::run_cli_line(folder, "identify " + args + " --timeout-scale " + std::to_string(scale), options);
}

// Only the port depends on the protocol, since the harness listens on a separate port per
// register_protocol. The host is always the loopback address.
std::string target(const sim_harness& sim, sim::register_protocol p) {
  return std::string("--host 127.0.0.1 --port ") + std::to_string(sim.port(p));
}

// The firmware date set on the simulator comes back on panel 3 in a short day-month-year form:
// 2015, 12, 3 is expected as 3Dec15. This register must also report fragment retrieval and print
// no header line at all.
TEST(identify_cli, datecs_register) {
  sim::config cfg = sim_test_config();
  cfg.register_identity.set_firmware_date(2015, 12, 3);
  sim_harness sim(cfg);
  cli_outcome run = run_identify(target(sim, sim::register_protocol::datecs) +
                                 " --protocol datecs --id 3000123456");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("panel 3: 3Dec15\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("retrieval mode: fragment\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("header line"), std::string::npos) << run.out;
}

TEST(identify_cli, kelvora_register_with_header_lines) {
  sim_harness sim;
  cli_outcome run = run_identify(target(sim, sim::register_protocol::kelvora) +
                                 " --protocol kelvora --id KV0000001 --id-kind dev");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("panel 3: Jan 15 2016\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("retrieval mode: packet\n"), std::string::npos) << run.out;
  // The register's header lines, shown as UTF-8.
  EXPECT_NE(run.out.find("header line 0: ТОВ \"Каса\"\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("header line 1: "), std::string::npos) << run.out;
}

// Each case names the arguments, the fault to inject (only when inject is true) and the message
// expected on standard error. The unknown_register case injects nothing and relies on the id 999
// alone.
TEST(identify_cli, failures_give_a_message_and_a_non_zero_status) {
  struct {
    const char* name;
    std::string args;
    sim::fault_kind fault;
    bool inject;
    const char* message;
  } cases[] = {
      {"unknown_register", " --protocol datecs --id 999", sim::fault_kind::silence, false,
       "Сервер не отвечает, проверьте настройки РРО (IP адрес или удаленный доступ)"},
      {"wrong_ready", " --protocol datecs --id 3000123456", sim::fault_kind::wrong_ready, true,
       "Сервер не отвечает, проверьте настройки РРО (IP адрес или удаленный доступ)"},
      // A register gone from behind the gateway: no reply, at once.
      {"device_timeout", " --protocol kelvora --id 3000123456", sim::fault_kind::close_connection, true,
       "Ошибка! Таймаут устройства!"},
  };
  // A new simulator per case keeps one case's fault from reaching the next.
  for (const auto& c : cases) {
    sim_harness sim;
    if (c.inject) {
      sim::fault_rule rule;
      rule.kind = c.fault;
      rule.times = -1;
      // Only the close_connection fault is limited to one command code. The other faults apply
      // without a command filter.
      if (c.fault == sim::fault_kind::close_connection) rule.command = 0x80;
      sim.fault(rule);
    }
    // The port is picked from the argument text, kelvora when it appears and datecs otherwise.
    auto p = c.args.find("kelvora") != std::string::npos ? sim::register_protocol::kelvora
                                                         : sim::register_protocol::datecs;
    cli_outcome run = run_identify(target(sim, p) + c.args);
    // Every failure must give status exactly 1, its message on standard error and nothing on
    // standard output.
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.name;
  }
}

// Silence at the handshake with scale 1 means the wait could run its full length. The SIGINT at
// 0.5 s is the only thing that ends it, and it must give status 1 and the same "server does not
// answer" message.
TEST(identify_cli, ctrl_c_aborts_the_wait) {
  sim_harness sim;
  sim::fault_rule rule;
  rule.kind = sim::fault_kind::silence;
  rule.on_handshake = true;
  sim.fault(rule);
  // Real time-outs: only the abort ends the wait of up to eight minutes.
  cli_outcome run = run_identify(target(sim, sim::register_protocol::datecs) + " --protocol datecs --id 3000123456",
                                 1, "0.5");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Сервер не отвечает, проверьте настройки РРО"), std::string::npos) << run.err;
}

// The harness lives only inside the block, so its port is known, but no gateway is there when
// identify runs. The expected message differs from the silent-register one: it points at the IP
// address.
TEST(identify_cli, no_gateway_at_the_address) {
  std::uint16_t port = 0;
  {
    sim_harness sim;
    port = sim.datecs_port();
  }
  cli_outcome run = run_identify("--host 127.0.0.1 --port " + std::to_string(port) +
                                 " --protocol datecs --id 3000123456");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Сервер не отвечает, проверьте IP адрес"), std::string::npos) << run.err;
}

// Refused argument sets: an unknown protocol, a missing --id and an unknown --id-kind. Only a
// non-zero status is checked, and run_identify still appends --timeout-scale to each.
TEST(identify_cli, bad_arguments_are_refused) {
  for (const char* args : {"--host 127.0.0.1 --protocol other --id 1", "--host 127.0.0.1 --protocol datecs",
                           "--host 127.0.0.1 --protocol datecs --id 1 --id-kind serial"}) {
    cli_outcome run = run_identify(args);
    EXPECT_NE(run.status, 0) << args;
  }
}

}  // namespace
}  // namespace ejscope
