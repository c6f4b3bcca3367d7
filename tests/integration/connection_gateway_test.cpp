// The connect button against the simulator on loopback: the handshake and
// its faults, abort, a gateway that closes, identification in both
// protocols, the device time-out, and connecting again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/connection_core.h"
#include "link/posix_gateway_link.h"
#include "link/watched_link.h"
#include "window/connection_window_texts.h"
#include "integration/sim_harness.h"
#include "unit/connection_fakes.h"
#include "support/temp_folder.h"

namespace ejscope {
namespace {

using testing::recording_message_box;
using testing::recording_view;
using testing::recording_wait_window;
using testing::sim_harness;
using testing::sim_test_config;
using testing::temp_folder;

// A handshake tick of 5 ms, a stream read of 150 ms.
timeouts fast_timeouts() { return timeouts{}.scaled(400); }
// For a register that stays silent: the Kelvora receive phase reads 50 times
// before it gives up, so each read waits 30 ms only.
timeouts silent_register_timeouts() {
  timeouts t = fast_timeouts();
  t.stream_ms = 30;
  return t;
}

// Wires one connection window to the simulator over a real loopback socket. Members are built in
// declaration order, so socket comes before the link that takes it by reference. The recorders and
// the link come before core, which is given references to all of them.
struct main_window_on_sim {
  sim_harness& sim;
  temp_folder dir;
  recording_view view;
  recording_wait_window wait;
  recording_message_box messages;
  posix_gateway_link socket;
  watched_link link{socket};
  connection_core core;

  // Sets up the window the way a user would fill it in, then leaves the connect button untouched.
  // An empty id takes the simulator's own device id or fiscal number, depending on the kind.
  // Passing another id, such as "999", gives a register the simulator does not know.
  main_window_on_sim(sim_harness& s, sim::register_protocol p, id_kind kind, std::string id = {},
                     const timeouts& t = fast_timeouts())
      : sim(s), core(link, view, wait, messages, t) {
    connection_window& logic = core.logic;
    logic.set_base_folder(dir.path());
    logic.start();
    logic.choose_protocol(testing::protocol_of(p));
    logic.choose_identifier_kind(static_cast<int>(kind));
    logic.edit_address(sim_harness::host());
    if (id.empty()) id = kind == id_kind::dev ? s.identity().dev_id : s.identity().fiscal_number;
    logic.edit_identifier(id);
    // The port comes from the running simulator for protocol p, so each test dials the port its
    // own harness chose.
    logic.set_port_override(s.port(p));
  }
  connection_window& logic() { return core.logic; }
  // This presses the connect button once and reads the state right after the toggle returns. On a
  // window that is already connected it disconnects, so the result is false.
  bool connect() {
    core.logic.toggle_connection();
    return core.logic.state() == connection_state::connected;
  }
  // Keeps only the access requests, in the order the simulator recorded them. The vector is built
  // fresh on each call, so requests recorded later do not change a result taken earlier.
  std::vector<sim::recorded_request> access_requests() const {
    std::vector<sim::recorded_request> out;
    for (const auto& r : sim.sim().requests()) {
      if (r.kind == sim::request_kind::access_request) out.push_back(r);
    }
    return out;
  }
};

TEST(connection_gateway, datecs_register_identified_by_fiscal_number) {
  sim_harness sim;
  main_window_on_sim w(sim, sim::register_protocol::datecs, id_kind::fiscal);
  // Streaming the first message shown makes a failed connect name its reason in the test output.
  ASSERT_TRUE(w.connect()) << (w.messages.shown.empty() ? "" : w.messages.shown[0].first);
  EXPECT_EQ(w.view.indicator, indicator_colour::green);
  EXPECT_EQ(w.view.caption, texts::disconnect_caption());
  EXPECT_TRUE(w.view.journal_menu);
  EXPECT_EQ(w.view.panels[3], sim.identity().datecs_firmware);
  EXPECT_FALSE(w.view.panels[1].empty());
  EXPECT_TRUE(w.logic().packet_mode());
  EXPECT_TRUE(w.messages.shown.empty());
  // Exactly one access request shows that the connect succeeded without sending the identifier a
  // second time.
  auto access = w.access_requests();
  ASSERT_EQ(access.size(), 1u);
  // Datecs sends the fiscal number between two colons. Kelvora, in the next test, sends the device
  // id as it stands.
  EXPECT_EQ(access[0].bytes, ":" + sim.identity().fiscal_number + ":");
  EXPECT_TRUE(access[0].valid);
}

TEST(connection_gateway, kelvora_register_identified_by_device_id) {
  sim_harness sim;
  main_window_on_sim w(sim, sim::register_protocol::kelvora, id_kind::dev);
  ASSERT_TRUE(w.connect());
  const sim::identity& id = sim.identity();
  EXPECT_EQ(w.view.panels[3], id.kelvora_firmware);
  EXPECT_TRUE(w.logic().packet_mode());
  const identification_state& state = w.logic().identification();
  ASSERT_EQ(id.header_lines.size(), 2u);
  EXPECT_EQ(state.header_lines[0], id.header_lines[0]);
  EXPECT_EQ(state.header_lines[1], id.header_lines[1]);
  // header_last is the index of the last header line, so the two served lines give 1.
  EXPECT_EQ(state.header_last, 1);
  EXPECT_EQ(w.access_requests().at(0).bytes, id.dev_id);
}

// The cases bracket one boundary in both protocols. Firmware dated 2015-12-04 or later is expected
// to give packet mode, and 2015-12-03 or earlier to give fragments.
TEST(connection_gateway, firmware_date_chooses_the_mode_in_both_protocols) {
  struct {
    int year, month, day;
    bool packet_mode;
  } dates[] = {{2015, 12, 4, true}, {2015, 12, 3, false}, {2015, 11, 12, false}, {2016, 1, 1, true},
               {2015, 12, 15, true}};
  for (auto p : {sim::register_protocol::datecs, sim::register_protocol::kelvora}) {
    for (const auto& d : dates) {
      sim::config cfg = sim_test_config();
      cfg.register_identity.set_firmware_date(d.year, d.month, d.day);
      // Each case gets a fresh simulator, so each connect reads the firmware date of its own case.
      sim_harness sim(cfg);
      main_window_on_sim w(sim, p, id_kind::fiscal);
      ASSERT_TRUE(w.connect());
      EXPECT_EQ(w.logic().packet_mode(), d.packet_mode)
          << static_cast<int>(p) << " " << d.year << "-" << d.month << "-" << d.day;
    }
  }
}

TEST(connection_gateway, nine_header_lines) {
  sim::config cfg = sim_test_config();
  cfg.register_identity.header_lines.clear();
  for (int i = 0; i < 12; ++i) cfg.register_identity.header_lines.push_back("line " + std::to_string(i));
  sim_harness sim(cfg);
  main_window_on_sim w(sim, sim::register_protocol::kelvora, id_kind::fiscal);
  ASSERT_TRUE(w.connect());
  EXPECT_EQ(w.logic().identification().header_last, 8);
  EXPECT_EQ(w.logic().identification().header_lines[8], "line 8");
}

// Each row injects one handshake fault. A ready reply with a trailing zero byte is still accepted.
// A lower-case ready or one with a line break is refused.
TEST(connection_gateway, handshake_faults) {
  struct {
    const char* name;
    sim::fault_kind kind;
    bool on_handshake;
    std::string text;
    bool connected;
  } cases[] = {
      {"ready_in_two_writes", sim::fault_kind::ready_split, false, "", true},
      {"small_letters", sim::fault_kind::wrong_ready, false, "ready", false},
      {"line_break", sim::fault_kind::wrong_ready, false, "Ready\n", false},
      {"ready_and_zero", sim::fault_kind::wrong_ready, false, std::string("Ready\0", 6), true},
      {"closes", sim::fault_kind::close_connection, true, "", false},
      {"silence", sim::fault_kind::silence, true, "", false},
      {"split", sim::fault_kind::split, true, "", true},
  };
  // A new simulator per case, with faults_injected equal to 1, shows that each case met its own
  // fault exactly once.
  for (const auto& c : cases) {
    sim_harness sim;
    sim::fault_rule rule;
    rule.kind = c.kind;
    rule.on_handshake = c.on_handshake;
    rule.text = c.text;
    sim.fault(rule);
    main_window_on_sim w(sim, sim::register_protocol::datecs, id_kind::fiscal);
    EXPECT_EQ(w.connect(), c.connected) << c.name;
    EXPECT_EQ(sim.sim().faults_injected(), 1) << c.name;
    if (!c.connected) {
      // Every refused handshake ends the same way: one settings message, a red indicator and no
      // journal menu.
      EXPECT_EQ(w.messages.texts(), std::vector<std::string>{texts::server_no_answer_settings()}) << c.name;
      EXPECT_EQ(w.view.indicator, indicator_colour::red) << c.name;
      EXPECT_FALSE(w.view.journal_menu) << c.name;
    }
    // The wait window is hidden again whether or not the connect succeeded.
    EXPECT_FALSE(w.wait.visible) << c.name;
  }
}

TEST(connection_gateway, silent_gateway_counts_down_to_zero) {
  sim_harness sim;
  sim::fault_rule rule;
  rule.kind = sim::fault_kind::silence;
  rule.on_handshake = true;
  sim.fault(rule);
  main_window_on_sim w(sim, sim::register_protocol::kelvora, id_kind::dev);
  EXPECT_FALSE(w.connect());
  // 240 countdown entries, from "3 : 59" down to "0 : 0", are one per second over four minutes.
  // That is the four passes of 60 ticks that the next test refers to.
  ASSERT_EQ(w.wait.countdowns.size(), 240u);
  EXPECT_EQ(w.wait.countdowns.front(), "3 : 59");
  EXPECT_EQ(w.wait.countdowns.back(), "0 : 0");
}

TEST(connection_gateway, closing_gateway_ends_every_pass_at_once) {
  sim_harness sim;
  sim::fault_rule rule;
  rule.kind = sim::fault_kind::close_connection;
  rule.on_handshake = true;
  sim.fault(rule);
  main_window_on_sim w(sim, sim::register_protocol::datecs, id_kind::fiscal);
  EXPECT_FALSE(w.connect());
  // Each pass sees the closed peer at its first wait: at most a few ticks
  // of countdown while the close travels, never the whole four passes.
  EXPECT_LT(w.wait.countdowns.size(), 60u);
}

// Both identifier kinds are tried with an id the simulator does not know. Exactly one access
// request is recorded, marked invalid. The user sees the same settings message as for a handshake
// fault.
TEST(connection_gateway, unknown_register_is_not_connected) {
  for (auto kind : {id_kind::dev, id_kind::fiscal}) {
    sim_harness sim;
    main_window_on_sim w(sim, sim::register_protocol::datecs, kind, "999");
    EXPECT_FALSE(w.connect());
    EXPECT_EQ(w.messages.texts(), std::vector<std::string>{texts::server_no_answer_settings()});
    ASSERT_EQ(w.access_requests().size(), 1u);
    EXPECT_FALSE(w.access_requests()[0].valid);
  }
}

TEST(connection_gateway, abort_ends_the_wait) {
  sim_harness sim;
  sim::fault_rule rule;
  rule.kind = sim::fault_kind::silence;
  rule.on_handshake = true;
  sim.fault(rule);
  main_window_on_sim w(sim, sim::register_protocol::datecs, id_kind::fiscal);
  // The recording wait window asks to abort at its fifth countdown. Exactly five entries show the
  // wait stopped at that tick and not one later.
  w.wait.abort_at = 5;
  EXPECT_FALSE(w.connect());
  EXPECT_EQ(w.wait.countdowns.size(), 5u);
  // After the connect returns, the wait no longer reports a pending abort.
  EXPECT_FALSE(w.wait.abort_requested());
  EXPECT_EQ(w.messages.texts(), std::vector<std::string>{texts::server_no_answer_settings()});
}

TEST(connection_gateway, no_gateway_at_the_address) {
  sim_harness sim;
  // The port is read while the simulator still runs, and set again after construction. The window
  // then dials an address where nothing listens, which is expected to give the address message
  // rather than the settings one.
  std::uint16_t port = sim.datecs_port();
  sim.sim().stop();
  main_window_on_sim w(sim, sim::register_protocol::datecs, id_kind::fiscal);
  w.logic().set_port_override(port);
  EXPECT_FALSE(w.connect());
  EXPECT_EQ(w.messages.texts(), std::vector<std::string>{texts::server_no_answer_address()});
}

TEST(connection_gateway, kelvora_device_timeout) {
  struct {
    const char* name;
    std::uint8_t command;
    int skip;
    int header_last;
  } cases[] = {{"diagnostic", 0x80, 0, 0}, {"second_header_line", 0x23, 1, 0}};
  for (const auto& c : cases) {
    sim_harness sim;
    sim::fault_rule rule;
    rule.kind = sim::fault_kind::silence;
    rule.command = c.command;
    rule.skip = c.skip;
    rule.times = -1;
    sim.fault(rule);
    // The shortened stream reads keep each silent receive phase near 50 × 30 = 1500 ms.
    main_window_on_sim w(sim, sim::register_protocol::kelvora, id_kind::fiscal, {}, silent_register_timeouts());
    EXPECT_FALSE(w.connect()) << c.name;
    ASSERT_FALSE(w.messages.shown.empty()) << c.name;
    // The device time-out message is checked as the last one shown.
    EXPECT_EQ(w.messages.shown.back().first, texts::device_timeout()) << c.name;
    EXPECT_EQ(w.view.indicator, indicator_colour::red) << c.name;
    EXPECT_FALSE(w.view.journal_menu) << c.name;
    EXPECT_EQ(w.logic().identification().header_last, c.header_last) << c.name;
    if (c.command == 0x23) {
      EXPECT_EQ(w.logic().identification().header_lines[0], sim.identity().header_lines[0]);
    }
  }
}

TEST(connection_gateway, disconnect_and_connect_again) {
  sim_harness sim;
  main_window_on_sim w(sim, sim::register_protocol::datecs, id_kind::fiscal);
  ASSERT_TRUE(w.connect());
  // Pressing the button while connected disconnects. The link closes and every status panel is
  // emptied.
  w.logic().toggle_connection();
  EXPECT_EQ(w.logic().state(), connection_state::not_connected);
  EXPECT_FALSE(w.core.link.is_open());
  for (const auto& p : w.view.panels) EXPECT_EQ(p, "");
  ASSERT_TRUE(w.connect());
  // Two accepted connections and two access requests show that connecting again runs the full
  // handshake anew.
  EXPECT_EQ(sim.sim().connections_accepted(), 2);
  EXPECT_EQ(w.access_requests().size(), 2u);
}

TEST(connection_gateway, failed_handshake_then_connect_again) {
  sim_harness sim;
  sim::fault_rule rule;
  rule.kind = sim::fault_kind::wrong_ready;
  sim.fault(rule);
  main_window_on_sim w(sim, sim::register_protocol::kelvora, id_kind::dev);
  EXPECT_FALSE(w.connect());
  EXPECT_TRUE(w.core.link.is_open());  // left open until the next connect
  // The second connect succeeds and the simulator accepts a second connection. The link left open
  // by the failed handshake is therefore not reused.
  EXPECT_TRUE(w.connect());
  EXPECT_EQ(sim.sim().connections_accepted(), 2);
}

TEST(connection_gateway, driver_reconnects_with_the_same_access_request) {
  sim_harness sim;
  main_window_on_sim w(sim, sim::register_protocol::datecs, id_kind::fiscal);
  ASSERT_TRUE(w.connect());
  // The gateway drops the connection; the next command meets the closed
  // connection and the driver reconnects to the gateway with this window's
  // address and access request.
  sim::fault_rule rule;
  rule.kind = sim::fault_kind::close_connection;
  rule.command = 0x5A;
  sim.fault(rule);
  // The command that meets the closed connection may itself fail, so the loop tries up to three
  // times. It stops as soon as the simulator has accepted the second connection.
  for (int i = 0; i < 3 && sim.sim().connections_accepted() < 2; ++i) w.core.session.datecs_diagnostic_info();
  EXPECT_EQ(sim.sim().connections_accepted(), 2);
  auto access = w.access_requests();
  ASSERT_EQ(access.size(), 2u);
  // The reconnect repeats the first access request byte for byte.
  EXPECT_EQ(access[1].bytes, access[0].bytes);
  // The count of 8 checks that diagnostic requests work again over the new connection.
  EXPECT_EQ(w.core.session.datecs_diagnostic_info().count, 8);
}

}  // namespace
}  // namespace ejscope
