// Recovery from transient faults against the simulator, in each protocol and
// retrieval mode: a fault that strikes once is cleared by a retry (the whole
// range comes, the repeats carry the same SEQ and no command is executed
// twice); the same fault on every reply ends the retries and names the
// documents incomplete, with nothing marked fetched; a print whose reply is
// lost is printed once.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "integration/retrieval_session.h"

namespace ejscope {
namespace {

using sim::fault_kind;
using sim::register_protocol;
using testing::retrieval_session;
using testing::sim_harness;

struct recovery_mode {
  register_protocol protocol;
  bool packet;
};

std::string mode_name(const recovery_mode& m) {
  return std::string(m.protocol == register_protocol::datecs ? "Datecs" : "Kelvora") + (m.packet ? "Packets" : "Fragments");
}

// The faults of each mode: frame faults on the A7h replies, packet faults on the stream.
std::vector<fault_kind> faults_of(const recovery_mode& m) {
  if (m.packet) return {fault_kind::bad_crc, fault_kind::stream_stops};
  return {fault_kind::nak, fault_kind::bad_checksum, fault_kind::short_len, fault_kind::syn_inside};
}

class Recovery : public ::testing::TestWithParam<recovery_mode> {
 protected:
  static sim::config config() {
    sim::config cfg = testing::sim_test_config(sim::make_tape(12));
    cfg.fragment_bytes = 90;
    cfg.packet_bytes = 200;
    if (!GetParam().packet) cfg.register_identity.set_firmware_date(2015, 11, 1);
    return cfg;
  }

  static sim::fault_rule fault(fault_kind kind, int times) {
    sim::fault_rule r;
    r.kind = kind;
    r.times = times;
    if (GetParam().packet && times > 0) {
      // The stream's first packet is the reply to the range request.
      r.command = kind == fault_kind::stream_stops ? 0x10 : 0x21;
      r.skip = kind == fault_kind::stream_stops ? 0 : 2;
    } else if (!GetParam().packet) {
      r.command = 0xA7;
      r.skip = times > 0 ? 3 : 0;
    }
    return r;
  }

  bool connected() {
    return session.main().state() == connection_state::connected || session.connect();
  }

  std::vector<sim::recorded_request> frames(std::uint8_t command) const {
    std::vector<sim::recorded_request> out;
    for (const auto& r : sim.sim().requests())
      if (r.command == command && r.kind != sim::request_kind::access_request) out.push_back(r);
    return out;
  }

  // No A7h fragment was executed twice: every frame asked anew names another fragment.
  void expect_each_fragment_executed_once() const {
    std::set<std::string> executed;
    for (const auto& f : frames(0xA7)) {
      if (f.repeat) continue;
      EXPECT_TRUE(executed.insert(f.data).second) << "asked anew: " << f.data;
    }
  }

  int repeats(std::uint8_t command) const {
    const auto f = frames(command);
    return static_cast<int>(std::count_if(f.begin(), f.end(), [](const auto& r) { return r.repeat; }));
  }

  display_lines offline() { return session.offline(sim.tape().tape_text(), 1); }

  mutable sim_harness sim{config()};
  retrieval_session session{sim, GetParam().protocol, "recovery_" + mode_name(GetParam())};
};

TEST_P(Recovery, AFaultThatStrikesOnceIsClearedByARetry) {
  for (const fault_kind kind : faults_of(GetParam())) {
    SCOPED_TRACE(sim::fault_name(kind));
    sim.sim().clear_faults();
    session.main().choose_protocol(testing::protocol_of(GetParam().protocol));  // an empty model
    ASSERT_TRUE(connected());
    sim.sim().clear_records();
    const int faults_before = sim.sim().faults_injected();
    sim.fault(fault(kind, 1));
    session.by_numbers(1, 6, 1);
    const auto& r = session.request();
    EXPECT_EQ(sim.sim().faults_injected(), faults_before + 1);
    EXPECT_EQ(r.outcome(), request_outcome::done);
    EXPECT_TRUE(r.incomplete().empty());
    EXPECT_EQ(r.model().doc_index, 6);
    EXPECT_EQ(r.retried().size(), 1u);
    EXPECT_EQ(r.display(), offline());
    if (GetParam().packet) {
      EXPECT_EQ(frames(0x10).size(), 2u);  // the range, and once more from the document that did not come whole
      EXPECT_TRUE(r.fetched_ranges().covers(1, 6));
    } else {
      // The repeat carries the SEQ of the frame before it and was not executed again.
      const auto a7 = frames(0xA7);
      const auto repeat = std::find_if(a7.begin(), a7.end(), [](const auto& f) { return f.repeat; });
      ASSERT_NE(repeat, a7.end());
      ASSERT_NE(repeat, a7.begin());
      EXPECT_EQ(repeat->seq, std::prev(repeat)->seq);
      EXPECT_EQ(repeat->data, std::prev(repeat)->data);
      EXPECT_EQ(repeats(0xA7), 1);
      expect_each_fragment_executed_once();
      for (int n = 1; n <= 6; ++n) EXPECT_TRUE(r.fetched_docs().contains(n)) << n;
    }
  }
}

TEST_P(Recovery, AFaultOnEveryReplyEndsTheRetriesAndNamesTheDocuments) {
  for (const fault_kind kind : faults_of(GetParam())) {
    SCOPED_TRACE(sim::fault_name(kind));
    sim.sim().clear_faults();
    session.main().choose_protocol(testing::protocol_of(GetParam().protocol));
    ASSERT_TRUE(connected());
    sim.sim().clear_records();
    sim.fault(fault(kind, -1));
    session.by_numbers(1, 2, 1);
    const auto& r = session.request();
    EXPECT_EQ(r.outcome(), request_outcome::done);
    // A stream that stops inside document 1 every time ends the range there:
    // the register never reaches document 2.
    const std::vector<int> named = kind == fault_kind::stream_stops ? std::vector<int>{1} : std::vector<int>{1, 2};
    EXPECT_EQ(r.incomplete(), named);
    EXPECT_EQ(r.model().doc_index, 0);
    EXPECT_EQ(r.retried(), named);
    for (int n = 1; n <= 2; ++n) EXPECT_FALSE(r.fetched_docs().contains(n)) << n;
    EXPECT_FALSE(r.fetched_ranges().covers(1, 1));
    EXPECT_FALSE(r.fetched_ranges().covers(2, 2));
    if (GetParam().packet) {
      // Each document asked again twice at most.
      EXPECT_LE(frames(0x10).size(), 5u);
    } else {
      // Datecs: three resends after a NAK, two after a broken frame; Kelvora:
      // the settings' one repeat of a frame without a reply's shape, two of a broken one.
      const bool datecs = GetParam().protocol == register_protocol::datecs;
      const int per_document = kind == fault_kind::nak ? (datecs ? 3 : 1) : 2;
      EXPECT_EQ(repeats(0xA7), 2 * per_document);
      EXPECT_EQ(frames(0xA7).size(), static_cast<std::size_t>(2 * (1 + per_document)));
      expect_each_fragment_executed_once();
    }
  }
}

// A print whose reply is lost or broken is not printed twice: the frame is
// sent again only after a NAK or when no byte came, and then with its SEQ,
// which the register answers without printing again.
TEST_P(Recovery, APrintWithALostReplyIsPrintedOnce) {
  if (GetParam().packet) GTEST_SKIP() << "printing does not depend on the retrieval mode";
  for (const fault_kind kind : {fault_kind::silence, fault_kind::bad_checksum, fault_kind::nak, fault_kind::short_len}) {
    SCOPED_TRACE(sim::fault_name(kind));
    sim.sim().clear_faults();
    sim.sim().clear_records();
    ASSERT_TRUE(connected());
    sim::fault_rule rule;
    rule.kind = kind;
    rule.command = 0xEB;
    sim.fault(rule);
    session.view.type = 1;
    session.view.first = "2";
    session.view.last = "3";
    session.request().print_range();
    EXPECT_EQ(sim.sim().printed().size(), 1u);
    const auto eb = frames(0xEB);
    ASSERT_FALSE(eb.empty());
    for (const auto& f : eb) EXPECT_EQ(f.seq, eb[0].seq);
    const bool sent_again = kind == fault_kind::nak ||
                            (kind == fault_kind::silence && GetParam().protocol == register_protocol::kelvora);
    EXPECT_EQ(eb.size(), sent_again ? 2u : 1u);
  }
}

// A read that fails on the connection at fragment 0 is a link failure: the
// document is named incomplete, never taken for one the register lacks.
TEST_P(Recovery, ALinkFailureAtTheFirstFragmentIsNamedIncomplete) {
  if (GetParam().packet) GTEST_SKIP() << "fragment mode only";
  ASSERT_TRUE(connected());
  session.by_numbers(1, 1, 1);
  ASSERT_EQ(session.request().model().doc_index, 1);
  sim::fault_rule rule;
  rule.kind = fault_kind::close_connection;
  rule.command = 0xA7;  // the next one: document 2, fragment 0
  sim.fault(rule);
  session.by_numbers(1, 3, 1);
  const auto& r = session.request();
  ASSERT_FALSE(r.incomplete().empty());
  EXPECT_EQ(r.incomplete()[0], 2);
  EXPECT_FALSE(r.fetched_docs().contains(2));
  EXPECT_TRUE(r.fetched_docs().contains(1));
  EXPECT_EQ(r.model().doc_index, 1 + (r.fetched_docs().contains(3) ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Modes, Recovery,
                         ::testing::Values(recovery_mode{register_protocol::datecs, false},
                                           recovery_mode{register_protocol::datecs, true},
                                           recovery_mode{register_protocol::kelvora, false},
                                           recovery_mode{register_protocol::kelvora, true}),
                         [](const auto& info) { return mode_name(info.param); });

}  // namespace
}  // namespace ejscope
