/*
 * Tests the Datecs driver against a scripted fake gateway link and a countdown wait window: each
 * test queues reads (reply frames, SYN and NAK bytes, empty reads standing for timed-out waits,
 * peer closes or resets), runs commands through drv, then checks the written frames, the record
 * PrinterResultsx stored and the messages shown. The fixture's reconnect callback counts its calls
 * and returns a fixed gateway and access request. The sequence byte advances with every command
 * sent on one driver, so cases within a test must queue replies carrying the SEQ the next command
 * will use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datecs/driver.h"
#include "datecs/printer_results.h"
#include "datecs/request_frame.h"
#include "datecs_frames.h"
#include "fake_gateway_link.h"
#include "text/cp1251.h"
#include "support/recording_message_box.h"

namespace ejscope::datecs {
namespace {

using datecs_testing::reply_frame;

// The access request the reconnect callback hands back; a reconnect writes it to the link.
const std::string access_request = ":1234567890:";

class DatecsDriver : public ::testing::Test {
 protected:
  // The reconnect lambda captures this, so it is only valid while the fixture lives; each call
  // bumps reconnects.
  DatecsDriver()
      : drv(link, wait, t, [this] {
          ++reconnects;
          return reconnect_target{"gw.example", access_request};
        }) {}

  // Runs one command with PrinterResultsx and counts the handler calls.
  void run(std::uint8_t command, const std::string& data) {
    // A fresh wrapper is made per call, so handled counts every delivery.
    drv.execute(handler(), 0, command, data);
  }
  result_handler handler() {
    return [this](reply_record& r) {
      ++handled;
      results(r);
    };
  }
  // The sequence byte sits at index 2 of a written frame; at() throws if fewer than i + 1 frames
  // were written.
  std::uint8_t seq_of_write(std::size_t i) const {
    return static_cast<std::uint8_t>(link.writes().at(i)[2]);
  }

  testing::fake_gateway_link link;
  datecs_testing::countdown_wait_window wait;
  timeouts t;
  int reconnects = 0;
  int handled = 0;
  last_reply store;
  testing::recording_message_box box;
  // Copies each delivered record into store and shows any error text in box.
  PrinterResultsx results{store, box};
  // Declared last so link, wait and t already exist when its constructor takes them.
  driver drv;
};

// One clean reply: one open with the stream timeout, one write, one handler call, no countdown and
// no message.
TEST_F(DatecsDriver, GoodReplyFillsTheRecord) {
  std::string data = "A1 15Dec04 1200,0,1,2,3,4";
  link.push_read(reply_frame(data));
  drv.diagnostic_info(handler(), 0, 0);

  ASSERT_EQ(link.writes().size(), 1u);
  // The first command carries sequence counter 1, and the last argument 0 becomes the data "0".
  EXPECT_EQ(link.writes()[0], build_request_frame(1, 0x5A, "0"));
  EXPECT_EQ(link.open_count(), 1);
  EXPECT_EQ(link.timeout_ms(), t.stream_ms);
  EXPECT_EQ(handled, 1);
  const reply_record& r = store.datecs_reply;
  EXPECT_EQ(r.flags, 0u);
  // Fields split on both spaces and commas: "A1", "15Dec04", "1200" and the five numbers make 8.
  EXPECT_EQ(r.count, 8);
  EXPECT_EQ(r.fields[0], "A1");
  EXPECT_EQ(r.fields[1], "15Dec04");
  EXPECT_EQ(r.sent_frame, link.writes()[0]);
  EXPECT_EQ(r.received, reply_frame(data));
  EXPECT_EQ(drv.reply().count, 8);
  EXPECT_FALSE(drv.last_abandoned());
  EXPECT_TRUE(box.shown.empty());
  EXPECT_TRUE(wait.countdowns.empty());
  EXPECT_FALSE(wait.visible);
}

// 257 commands in a row, each answered with the SEQ of its own counter, show how the written SEQ
// wraps.
TEST_F(DatecsDriver, SequenceByteOverAWrappingCounter) {
  for (int i = 0; i < 257; ++i) {
    link.push_read(reply_frame("", datecs_testing::clean_status, 0x4A, sequence_byte(static_cast<std::uint8_t>(i + 1))));
    run(0x4A, "");
  }
  struct Case {
    std::size_t command_number;
    int seq;
  };
  // SEQ is 0x20 plus the 8-bit counter modulo 95: 94 gives 0x7E, 95 wraps to 0x20, 255 gives 0x20
  // + 65 = 0x61, and at 256 the counter itself wraps to 0, giving 0x20.
  const Case cases[] = {{1, 0x21}, {94, 0x7E}, {95, 0x20}, {96, 0x21},
                        {255, 0x61}, {256, 0x20}, {257, 0x21}};
  for (const auto& c : cases) EXPECT_EQ(seq_of_write(c.command_number - 1), c.seq);
}

// Each of three commands reads only the reply carrying its own SEQ, 0x21 to 0x23, with clean
// flags.
TEST_F(DatecsDriver, EveryCommandReadsItsOwnReply) {
  std::uint8_t seq = 0x21;
  for (const char* data : {"first", "second", "third"}) {
    link.push_read(reply_frame(data, datecs_testing::clean_status, 0xA7, seq++));
    run(0xA7, "1,1,0");
    EXPECT_EQ(store.datecs_reply.fields[0], data);
    EXPECT_EQ(store.datecs_reply.flags, 0u);
  }
}

TEST_F(DatecsDriver, SplitAndBusyRepliesAreRead) {
  // Each case is the next command: its reply carries the next SEQ.
  std::uint8_t seq = 0x21;
  std::string frame;
  const std::string syn = "\x16";
  struct Case {
    const char* name;
    std::vector<std::string> chunks;  // "" plays a wait that timed out
    std::uint32_t flags;
  };
  // Builds the next reply with the next SEQ and keeps it in frame; a braced list is evaluated left
  // to right, so next_frame() runs before frame.substr() in the same case.
  const auto next_frame = [&] { return frame = reply_frame("12,QUJD", datecs_testing::clean_status, 0xA7, seq++); };
  // One chunk per byte of the frame.
  const auto bytewise = [](const std::string& f) {
    std::vector<std::string> bytes;
    for (char c : f) bytes.emplace_back(1, c);
    return bytes;
  };
  // Replies split across reads, led by SYN bytes or interrupted by timed-out waits must still be
  // assembled into one good frame.
  const Case cases[] = {
      {"two segments", {next_frame().substr(0, 5), frame.substr(5)}, 0},
      {"syn segments first", {syn, syn + syn, next_frame()}, 0},
      {"syn then silence then reply", {syn, "", "", syn, next_frame()}, 0},
      {"cut then silence then rest", {next_frame().substr(0, 9), "", frame.substr(9)}, 0},
      {"one byte per segment", bytewise(next_frame()), 0},
      // SYN bytes inside the data are data to the parser: the frame is broken,
      // read to its end all the same, and asked again with the same SEQ.
      {"syn inside the data", {next_frame().substr(0, 6), syn + syn, frame.substr(6), frame}, 0},
  };
  for (const auto& c : cases) {
    for (const auto& chunk : c.chunks) link.push_read(chunk);
    run(0xA7, "1,1,0");
    const reply_record& r = store.datecs_reply;
    EXPECT_EQ(r.flags, c.flags) << c.name;
    if (c.flags == 0) {
      EXPECT_EQ(r.count, 2) << c.name;
      EXPECT_EQ(r.fields[1], "QUJD") << c.name;
    }
    // Every queued chunk must be used up, or it would spill into the next case's command.
    EXPECT_EQ(link.pending_reads(), 0u) << c.name;
  }
}

// A reply to the command before (late, or read after noise) is passed over
// and this command's own reply is read after it, in the same block or later.
TEST_F(DatecsDriver, ReplyToAnotherCommandIsPassedOver) {
  // The first command uses SEQ 0x21; late copies that reply for the later cases.
  link.push_read(reply_frame("first", datecs_testing::clean_status, 0xA7, 0x21));
  run(0xA7, "1,1,0");
  const std::string late = reply_frame("first", datecs_testing::clean_status, 0xA7, 0x21);
  // SEQs go on from 0x22, one per case; a reply with the right SEQ but another command byte is not
  // accepted and ends in no_reply.
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::string field;
    std::uint32_t flags;
  } cases[] = {
      {"late reply, then its own in the same block", {late + reply_frame("own", datecs_testing::clean_status, 0xA7, 0x22)}, "own", 0},
      {"late reply, then its own later", {late, "", reply_frame("own", datecs_testing::clean_status, 0xA7, 0x23)}, "own", 0},
      {"its SEQ but another command", {reply_frame("x", datecs_testing::clean_status, 0x5A, 0x24)}, "", result_flag::no_reply},
      {"only a late reply", {late}, "", result_flag::no_reply},
  };
  for (const auto& c : cases) {
    for (const auto& chunk : c.chunks) link.push_read(chunk);
    run(0xA7, "1,1,0");
    // Only the no-reply and checksum bits are compared.
    EXPECT_EQ(store.datecs_reply.flags & (result_flag::no_reply | result_flag::checksum_mismatch), c.flags) << c.name;
    if (c.flags == 0) {
      EXPECT_EQ(store.datecs_reply.fields[0], c.field) << c.name;
    }
    EXPECT_EQ(link.pending_reads(), 0u) << c.name;
  }
}

// With nothing queued, each wait times out: two attempts of 60 ticks, "3 : 59" down to "3 : 0",
// then "2 : 59" down to "2 : 0", one processed event per tick, then one timeout message.
TEST_F(DatecsDriver, NoReplyCountsDownTwoAttempts) {
  run(0x4A, "");
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(store.datecs_reply.flags, result_flag::no_reply);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.texts()[0], text::utf8_to_cp1251("Таймаут"));
  ASSERT_EQ(wait.countdowns.size(), 120u);
  EXPECT_EQ(wait.countdowns.front(), "3 : 59");
  EXPECT_EQ(wait.countdowns[59], "3 : 0");
  EXPECT_EQ(wait.countdowns[60], "2 : 59");
  EXPECT_EQ(wait.countdowns.back(), "2 : 0");
  EXPECT_EQ(wait.events, 120);
  EXPECT_FALSE(wait.visible);
  EXPECT_FALSE(drv.last_abandoned());
}

// A peer close ends an attempt at once without a countdown; two of them use both attempts, so the
// queued reply stays unread.
TEST_F(DatecsDriver, PeerThatClosedEndsEachAttempt) {
  link.push_peer_closed();
  link.push_peer_closed();
  link.push_read(reply_frame("late"));
  run(0x4A, "");
  EXPECT_EQ(store.datecs_reply.flags, result_flag::no_reply);
  EXPECT_TRUE(wait.countdowns.empty());
  EXPECT_EQ(link.pending_reads(), 1u);
}

// A steady stream of SYN bytes does not lengthen the attempts.
TEST_F(DatecsDriver, SynStreamCannotHoldTheCommand) {
  for (int i = 0; i < 200; ++i) link.push_read("\x16");
  run(0x4A, "");
  EXPECT_EQ(store.datecs_reply.flags, result_flag::no_reply);
  // Two attempts of 60 one-second waits, each followed by one read.
  EXPECT_EQ(link.pending_reads(), 200u - 122u);
}

// An abort at the third tick ends the command with no_reply and marks it abandoned; the abort
// request is cleared, so the next command counts all 120 ticks again.
TEST_F(DatecsDriver, AbortEndsTheWaitAndTheNextCommandWaitsInFull) {
  wait.abort_at_countdown = 3;
  run(0x4A, "");
  EXPECT_EQ(wait.countdowns.size(), 3u);
  EXPECT_EQ(store.datecs_reply.flags, result_flag::no_reply);
  EXPECT_TRUE(drv.last_abandoned());
  EXPECT_FALSE(wait.abort_requested());
  EXPECT_FALSE(wait.visible);

  wait.abort_at_countdown = 0;
  run(0x4A, "");
  EXPECT_EQ(wait.countdowns.size(), 3u + 120u);
  EXPECT_FALSE(drv.last_abandoned());
}

// After an abort at the second tick, one more read is still made, and the reply found there is
// delivered with clean flags.
TEST_F(DatecsDriver, ReadAfterAbortMayStillDeliverTheReply) {
  link.push_read("");
  link.push_read("");
  link.push_read(reply_frame("7", datecs_testing::clean_status, 0x4A));
  wait.abort_at_countdown = 2;
  run(0x4A, "");
  EXPECT_EQ(wait.countdowns.size(), 2u);
  EXPECT_EQ(store.datecs_reply.flags, 0u);
  EXPECT_EQ(store.datecs_reply.fields[0], "7");
}

// SYN then NAK answers the first send; each further NAK makes a resend of the identical frame, up
// to max_nak_resends, after which the command is refused with one message.
TEST_F(DatecsDriver, NakIsRefusedAfterThreeResends) {
  link.push_read("\x16\x15");
  for (int i = 0; i < link_layer::max_nak_resends; ++i) link.push_read("\x15");
  run(0xEB, "1,2");
  EXPECT_EQ(store.datecs_reply.flags, result_flag::refused);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.texts()[0], text::utf8_to_cp1251("Ошибка приема команды"));
  ASSERT_EQ(link.writes().size(), 4u);
  for (const auto& w : link.writes()) EXPECT_EQ(w, link.writes()[0]);  // the same frame, the same SEQ
}

// A NAK or a broken frame is asked again with the same frame, and counted;
// a print whose reply came broken is not sent again (the register took it).
TEST_F(DatecsDriver, ResendsAfterANakOrABrokenFrame) {
  retry_counter retries;
  drv.set_retry_counter(&retries);
  const std::string good = reply_frame("5", datecs_testing::clean_status, 0xA7, 0x21);
  // Lowering the length byte makes it disagree with the frame's contents.
  std::string short_len = good;
  short_len[1] = static_cast<char>(short_len[1] - 1);
  std::string bad_sum = reply_frame("5", datecs_testing::clean_status, 0xEB, 0x22);
  // Flipping the low bit of the second-to-last byte breaks the checksum.
  bad_sum[bad_sum.size() - 2] = static_cast<char>(bad_sum[bad_sum.size() - 2] ^ 1);

  link.push_read("\x15");
  link.push_read(short_len);
  link.push_read(good);
  run(0xA7, "1,1,0");
  EXPECT_EQ(store.datecs_reply.flags, 0u);
  EXPECT_EQ(store.datecs_reply.fields[0], "5");
  ASSERT_EQ(link.writes().size(), 3u);
  EXPECT_EQ(link.writes()[1], link.writes()[0]);
  EXPECT_EQ(link.writes()[2], link.writes()[0]);
  // The NAK and the short frame each counted one retry.
  EXPECT_EQ(retries.total(), 2);

  link.push_read(bad_sum);
  run(0xEB, "1,2");
  EXPECT_EQ(store.datecs_reply.flags, result_flag::checksum_mismatch);
  EXPECT_EQ(link.writes().size(), 4u);
  // The print got no resend and no retry was counted.
  EXPECT_EQ(retries.total(), 2);
}

TEST_F(DatecsDriver, StatusErrorsReachTheHandler) {
  // These status bytes map to flag bits 1 and 27; only the message for bit 1, first in test order,
  // is shown.
  link.push_read(reply_frame("", {0xA2, 0x80, 0x80, 0x80, 0x80, 0x80}, 0xA7));
  run(0xA7, "1,99999,0");
  EXPECT_EQ(store.datecs_reply.flags, (1u << 1) | (1u << 27));
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.texts()[0], text::utf8_to_cp1251("Неверная команда"));
}

// A reset drops the command: the handler is not called and the stored record keeps the previous
// reply, while the callback's host is opened, its access request written and the "Ready" answer
// consumed.
TEST_F(DatecsDriver, LinkErrorReconnectsAndDeliversNothing) {
  link.push_read(reply_frame("kept", datecs_testing::clean_status, 0x4A));
  run(0x4A, "");
  ASSERT_EQ(handled, 1);

  link.push_reset();
  link.push_read("Ready");
  run(0xA7, "1,2,0");
  EXPECT_EQ(handled, 1);  // the handler was not called
  EXPECT_TRUE(drv.last_abandoned());
  EXPECT_EQ(reconnects, 1);
  EXPECT_EQ(link.host(), "gw.example");
  EXPECT_EQ(link.open_count(), 2);
  ASSERT_EQ(link.writes().size(), 3u);
  EXPECT_EQ(link.writes()[2], access_request);
  EXPECT_EQ(link.pending_reads(), 0u);
  EXPECT_EQ(store.datecs_reply.fields[0], "kept");
  EXPECT_FALSE(wait.visible);

  // The next command goes on with the next sequence byte.
  link.push_read(reply_frame("again", datecs_testing::clean_status, 0x4A, 0x23));
  run(0x4A, "");
  EXPECT_EQ(handled, 2);
  // The dropped command used SEQ 0x22, so the fourth written frame carries 0x23.
  EXPECT_EQ(seq_of_write(3), 0x23);
  EXPECT_EQ(store.datecs_reply.fields[0], "again");
}

// Without an answer after a reset, the countdown runs four attempts of 60 ticks, from "3 : 59"
// down to "0 : 0".
TEST_F(DatecsDriver, ReconnectWithoutAnswerWaitsFourAttempts) {
  link.push_reset();
  run(0x4A, "");
  EXPECT_EQ(handled, 0);
  ASSERT_EQ(wait.countdowns.size(), 240u);
  EXPECT_EQ(wait.countdowns.front(), "3 : 59");
  EXPECT_EQ(wait.countdowns.back(), "0 : 0");
  EXPECT_FALSE(wait.visible);
}

// The first command, answered by one NAK, is still delivered once; the reconnect whose open fails
// then raises link_error out of execute.
TEST_F(DatecsDriver, ReconnectFailureIsRaised) {
  link.push_read("\x15");
  run(0x4A, "");
  link.push_reset();
  link.fail_next_open();
  EXPECT_THROW(run(0x4A, ""), link_error);
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(wait.visible);
}

// A failing first open raises without calling the reconnect callback or writing anything, and
// counts as abandoned.
TEST_F(DatecsDriver, OpeningFailureIsRaisedWithoutReconnect) {
  link.fail_next_open();
  EXPECT_THROW(run(0x4A, ""), link_error);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(reconnects, 0);
  EXPECT_TRUE(link.writes().empty());
  EXPECT_TRUE(drv.last_abandoned());
}

// Checks how each operation's arguments become the command byte and data; counter mirrors the
// driver's sequence counter, one per operation, to rebuild the expected frame.
TEST_F(DatecsDriver, CommandOperationsBuildTheirData) {
  struct Case {
    std::function<void()> call;
    std::uint8_t command;
    std::string data;
  };
  // The "418257" string does not appear in the data; number_kind::receipt becomes the leading 1 of
  // "1,25,3", and the date interval passes its five values in order.
  const Case cases[] = {
      {[&] { drv.diagnostic_info(handler(), 0, 0); }, 0x5A, "0"},
      {[&] { drv.diagnostic_info(handler(), 0, 1); }, 0x5A, "1"},
      {[&] { drv.documents_output(handler(), "418257", number_kind::receipt, 25, 3); }, 0xA7, "1,25,3"},
      {[&] { drv.interval_output_by_date(handler(), "418257", "010115", "0000", "311215", "2359", 0); },
       0xEE, "010115,0000,311215,2359,0"},
      {[&] { drv.print_interval(handler(), "418257", 5, 9); }, 0xEB, "5,9"},
  };
  std::uint8_t counter = 0;
  for (const auto& c : cases) {
    link.push_read("\x15");
    c.call();
    ++counter;
    EXPECT_EQ(link.writes().back(), build_request_frame(counter, c.command, c.data)) << c.data;
    EXPECT_EQ(store.datecs_reply.sent_data, c.data);
    EXPECT_EQ(store.datecs_reply.command, c.command);
    EXPECT_EQ(store.datecs_reply.user_value, 0);
  }
}

}  // namespace
}  // namespace ejscope::datecs
