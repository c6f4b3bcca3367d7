// The Kelvora driver over a scripted gateway: the receive phase, the resend
// with the same SEQ byte, the block that answers another command, errors of
// the connection, the command operations and the exchange log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "fake_gateway_link.h"
#include "kelvora/driver.h"
#include "kelvora_frames.h"
#include "support/recording_message_box.h"
#include "support/temp_folder.h"

namespace ejscope::kelvora {
namespace {

using namespace std::string_literals;
using testing::fake_gateway_link;
using testing::kelvora_reply;

// local_now returns a fixed time, so every log stamp is the same string; tm_mon counts from 0 and
// tm_year from 1900. sleep_ms records each pause instead of waiting, so tests can check the delays
// between resends.
class recording_clock : public clock {
 public:
  std::tm local_now() override {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    return t;
  }
  void sleep_ms(int ms) override { sleeps.push_back(ms); }
  std::vector<int> sleeps;
};

// A gateway whose writes fail, as a reset connection does.
class failing_write_link : public fake_gateway_link {
 public:
  // Every write throws link_error, which the driver reports through the message box.
  std::size_t write(const void*, std::size_t) override { throw link_error("broken pipe"); }
};

// Builds the bytes of a register reply with the given SEQ, CMD, data and error field; "0000" is
// the error field of a normal reply.
std::string reply(std::uint8_t seq, std::uint8_t cmd, std::string data, std::string error = "0000") {
  kelvora_reply r;
  r.seq = seq;
  r.cmd = cmd;
  r.data = std::move(data);
  r.error = std::move(error);
  return r.bytes();
}

// In a sent frame, byte 2 is SEQ and byte 3 is CMD. data_of drops 4 header bytes and 6 trailing
// bytes (0x05, four checksum characters, 0x03), so the frame checked in GoodReplyFillsTheRecord
// yields "418257;".
std::uint8_t seq_of(const std::string& frame) { return static_cast<std::uint8_t>(frame.at(2)); }
std::string data_of(const std::string& frame) { return frame.substr(4, frame.size() - 10); }

// Members are constructed in declaration order, so link, messages, clk and t exist before d, which
// is built from them.
struct KelvoraDriver : ::testing::Test {
  fake_gateway_link link;
  testing::recording_message_box messages;
  recording_clock clk;
  timeouts t;
  driver d{link, messages, clk, t};
};

// Two leading SYN bytes are skipped. The first command uses SEQ 0x21, the status output is set to
// 0, the link time-out is 60000 ms, and the returned reference is the driver's own record.
TEST_F(KelvoraDriver, GoodReplyFillsTheRecord) {
  link.push_read("\x16\x16"s + reply(0x21, 0x80, "A1;15Dec15;ABC;"));
  int status = 7;
  const reply_record& r = d.diagnostic_info("418257", status);
  EXPECT_EQ(&r, &d.reply());
  EXPECT_EQ(status, 0);
  ASSERT_EQ(link.writes().size(), 1u);
  EXPECT_EQ(link.writes()[0], "\x01\x2B\x21\x80"s "418257;" "\x05" "0247" "\x03"s);
  EXPECT_EQ(link.timeout_ms(), 60000);
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(r.error_code, "0000");
  ASSERT_EQ(r.count, 3);
  EXPECT_EQ(r.fields[0], "A1");
  EXPECT_EQ(r.fields[1], "15Dec15");
  EXPECT_EQ(r.fields[2], "ABC");
  EXPECT_EQ(r.sent_frame, link.writes()[0]);
  EXPECT_EQ(r.received, reply(0x21, 0x80, "A1;15Dec15;ABC;"));
  EXPECT_TRUE(clk.sleeps.empty());
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(KelvoraDriver, ReplySplitOverSeveralReadsIsJoined) {
  std::string f = reply(0x21, 0xA7, "1;PD94;");
  // The reply arrives in three pieces with an empty read between them; the driver keeps reading,
  // joins the pieces and sends the command only once.
  link.push_read(f.substr(0, 3));
  link.push_read("");
  link.push_read(f.substr(3, 9));
  link.push_read(f.substr(12));
  int status = 0;
  const reply_record& r = d.documents_output("418257", number_kind::receipt, 25, 0, status);
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(r.fields[1], "PD94");
  EXPECT_EQ(link.writes().size(), 1u);
}

TEST_F(KelvoraDriver, SilentRegisterIsSentAgainWithTheSameSeq) {
  // With nothing scripted and one retry, the same frame goes out twice with a 2000 ms pause. SEQ
  // 0x21 is kept for the resend, and only the next command moves to 0x22.
  d.set_retry_count(1);
  const reply_record& r = d.execute(0x80, "418257;");
  ASSERT_EQ(link.writes().size(), 2u);
  EXPECT_EQ(link.writes()[0], link.writes()[1]);
  EXPECT_EQ(seq_of(link.writes()[0]), 0x21);
  EXPECT_EQ(clk.sleeps, std::vector<int>{2000});
  EXPECT_EQ(r.flags, result_flag::no_reply);
  EXPECT_EQ(r.count, 0);
  link.push_read(reply(0x22, 0x80, "0;"));
  d.execute(0x80, "418257;");
  EXPECT_EQ(seq_of(link.writes().back()), 0x22);
}

TEST_F(KelvoraDriver, ResendsUpToTheRetryCount) {
  struct {
    int retries;
    std::size_t frames;
  } cases[] = {{4, 5}, {0, 1}, {2, 3}, {-3, 1}};
  for (const auto& c : cases) {
    fake_gateway_link l;
    recording_clock k;
    driver dd(l, messages, k, t);
    if (c.retries != 4) dd.set_retry_count(c.retries);
    dd.execute(0xEB, "418257;1;2;");
    EXPECT_EQ(l.writes().size(), c.frames) << c.retries;
    EXPECT_EQ(k.sleeps.size(), c.frames - 1) << c.retries;
    for (const auto& w : l.writes()) EXPECT_EQ(w, l.writes()[0]);
  }
}

TEST_F(KelvoraDriver, MalformedReplyIsSentAgainAndTheGoodOneKept) {
  // The first reply's three-character error field makes it malformed. The resend keeps SEQ 0x21,
  // and the second reply, with a single Cyrillic field, is the one recorded.
  link.push_read(reply(0x21, 0x23, "X;", "000"));  // error field one short
  link.push_read(reply(0x21, 0x23, "ТОВ;"));
  int status = 0;
  const reply_record& r = d.read_header_line("418257", 0, status);
  ASSERT_EQ(link.writes().size(), 2u);
  EXPECT_EQ(seq_of(link.writes()[1]), 0x21);
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.fields[0], "ТОВ");
}

TEST_F(KelvoraDriver, ErrorCodeOfTheRegisterAndItsPersistence) {
  // The register's error code is stored in the record. After the next command gets no reply, the
  // record still shows "0CD0" beside no_reply.
  link.push_read(reply(0x21, 0xEE, "", "0CD0"));
  int status = 0;
  EXPECT_EQ(d.interval_output_by_date("418257", "010124", "0000", "020124", "2359", 0, status).error_code,
            "0CD0");
  d.set_retry_count(0);
  const reply_record& r = d.print_interval("418257", 1, 2, status);
  EXPECT_EQ(r.flags, result_flag::no_reply);
  EXPECT_EQ(r.error_code, "0CD0");
}

TEST_F(KelvoraDriver, NakIsRefused) {
  // With no retries, a lone NAK byte ends the command as refused.
  link.push_read("\x15");
  d.set_retry_count(0);
  EXPECT_EQ(d.execute(0x80, "418257;").flags, result_flag::refused);
}

TEST_F(KelvoraDriver, AnErrorWhileReadingIsNoReply) {
  std::string f = reply(0x21, 0x80, "1;");
  // A reset after ten bytes of a frame ends the read as no_reply, and a read error shows no
  // message.
  link.push_read(f.substr(0, 10));
  link.push_reset();
  d.set_retry_count(0);
  const reply_record& r = d.execute(0x80, "418257;");
  EXPECT_EQ(r.flags, result_flag::no_reply);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(KelvoraDriver, AfterAnErrorWhileReadingTheResendReopensAndGetsTheReply) {
  // With default retries, the reset ends the first attempt. The resend reopens the link, so
  // open_count is 2, and reads the reply scripted after the reset.
  link.push_reset();
  link.push_read(reply(0x21, 0x80, "1;"));
  const reply_record& r = d.execute(0x80, "418257;");
  EXPECT_EQ(link.writes().size(), 2u);
  EXPECT_EQ(link.open_count(), 2);
  EXPECT_EQ(r.flags, 0u);
}

TEST_F(KelvoraDriver, AnErrorWhileWritingShowsItsTypeAndMessage) {
  failing_write_link broken;
  driver dd(broken, messages, clk, t);
  dd.set_retry_count(0);
  const reply_record& r = dd.execute(0x80, "418257;");
  // The text shown is the error type name followed directly by its message, with no separator.
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"link_errorbroken pipe"});
  EXPECT_EQ(r.flags, result_flag::no_reply);
}

TEST_F(KelvoraDriver, AFailingOpenIsRaised) {
  // An open failure is not turned into a flag: link_error reaches the caller.
  link.fail_next_open();
  EXPECT_THROW(d.execute(0x80, "418257;"), link_error);
}

TEST_F(KelvoraDriver, ABlockAnsweringAnotherCommandIsDropped) {
  struct {
    const char* name;
    std::string block;
    bool stale;
  } cases[] = {
      {"other SEQ", reply(0x30, 0x80, "9;"), true},
      {"other CMD", reply(0x21, 0x23, "9;"), true},
      {"other SEQ after SYN", "\x16\x16"s + reply(0x30, 0x80, "9;"), true},
      {"too short to tell", "\x01\x30\x30", false},
  };
  for (const auto& c : cases) {
    fake_gateway_link l;
    driver dd(l, messages, clk, t);
    dd.set_retry_count(0);
    l.push_read(c.block);
    const reply_record& r = dd.execute(0x80, "418257;");
    EXPECT_EQ(dd.stale_reply(), c.stale) << c.name;
    EXPECT_EQ(r.received.empty(), c.stale) << c.name;
  }
}

TEST_F(KelvoraDriver, TheRightReplyAfterAStaleBlockIsTaken) {
  // A block with SEQ 0x20 comes first and is dropped; reading continues, the matching reply is
  // taken, and stale_reply is cleared.
  link.push_read(reply(0x20, 0xA7, "1;OLD;"));
  link.push_read(reply(0x21, 0x80, "7;"));
  const reply_record& r = d.execute(0x80, "418257;");
  EXPECT_FALSE(d.stale_reply());
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(r.fields[0], "7");
  EXPECT_EQ(r.received, reply(0x21, 0x80, "7;"));
}

TEST_F(KelvoraDriver, AFrameEndingWithoutTerminatorStopsReading) {
  kelvora_reply bad;
  // The frame's last byte is not the terminator, so reading stops there and the good reply after
  // it stays unread.
  bad.terminator = 'X';
  link.push_read(bad.bytes());
  link.push_read(reply(0x21, 0x80, "1;"));
  d.set_retry_count(0);
  EXPECT_EQ(d.execute(0x80, "418257;").flags, result_flag::no_reply);
  EXPECT_EQ(link.pending_reads(), 1u);
}

TEST_F(KelvoraDriver, SynInsideTheFrameIsAProtocolError) {
  std::string f = reply(0x21, 0x80, "1;ABC;");
  const std::string broken = f.substr(0, 12) + "\x16" + f.substr(12);
  // Every scripted read holds the same frame with a SYN byte inserted after byte 12. The repeats
  // run out, and the command ends as checksum_mismatch rather than no_reply.
  for (int i = 0; i <= driver::max_broken_repeats; ++i) link.push_read(broken);
  const reply_record& r = d.execute(0x80, "418257;");
  // The shape holds without the SYN byte; the broken frame is asked again twice.
  ASSERT_EQ(link.writes().size(), 3u);
  EXPECT_EQ(link.writes()[2], link.writes()[0]);
  EXPECT_EQ(r.flags, result_flag::checksum_mismatch);
}

TEST_F(KelvoraDriver, BrokenFrameIsAskedAgainWithTheSameSeqAndCounted) {
  retry_counter retries;
  // The attached retry_counter counts the single re-ask caused by the broken frame; the next read
  // gives the intact frame.
  d.set_retry_counter(&retries);
  std::string f = reply(0x21, 0x80, "1;ABC;");
  link.push_read(f.substr(0, 12) + "\x16" + f.substr(12));
  link.push_read(f);
  const reply_record& r = d.execute(0x80, "418257;");
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(r.fields[1], "ABC");
  ASSERT_EQ(link.writes().size(), 2u);
  EXPECT_EQ(link.writes()[1], link.writes()[0]);
  EXPECT_EQ(retries.total(), 1);
}

TEST_F(KelvoraDriver, CommandOperationsFormatTheirData) {
  int status = 5;
  struct {
    std::function<void()> call;
    std::uint8_t command;
    std::string data;
  } cases[] = {
      {[&] { d.diagnostic_info("418257", status); }, 0x80, "418257;"},
      {[&] { d.read_header_line("418257", 0, status); }, 0x23, "418257;0;"},
      {[&] { d.read_header_line("418257", 20, status); }, 0x23, "418257;20;"},
      {[&] { d.documents_output("418257", number_kind::receipt, 25, 3, status); }, 0xA7, "418257;1;25;3;"},
      {[&] { d.print_interval("418257", 10, -2, status); }, 0xEB, "418257;10;-2;"},
      {[&] { d.interval_output_by_date("418257", "010124", "0000", "311224", "2359", 0, status); },
       0xEE, "418257;010124;0000;311224;2359;0;"},
  };
  d.set_retry_count(0);
  for (const auto& c : cases) {
    status = 5;
    c.call();
    const std::string& sent = link.writes().back();
    EXPECT_EQ(static_cast<std::uint8_t>(sent[3]), c.command) << c.data;
    EXPECT_EQ(data_of(sent), c.data);
    EXPECT_EQ(d.reply().sent_data, c.data);
    EXPECT_EQ(d.reply().command, c.command);
    EXPECT_EQ(status, 0) << c.data;
  }
}

TEST_F(KelvoraDriver, HeaderLineOutsideTheRangeSendsNothing) {
  // This reply sets up an earlier 0x80 record that the out-of-range calls must leave in place.
  link.push_read(reply(0x21, 0x80, "1;2;"));
  int status = 0;
  d.diagnostic_info("418257", status);
  // Line numbers outside 0..20 give bad_line_number (-131) without sending a frame. The returned
  // record is still the earlier 0x80 one with its two fields, and only one frame was ever written.
  for (int line : {21, -1, 1000}) {
    status = 0;
    const reply_record& r = d.read_header_line("418257", line, status);
    EXPECT_EQ(status, bad_line_number);
    EXPECT_EQ(status, -131);
    EXPECT_EQ(&r, &d.reply());
    EXPECT_EQ(r.command, 0x80);
    EXPECT_EQ(r.count, 2);
  }
  EXPECT_EQ(link.writes().size(), 1u);
}

TEST_F(KelvoraDriver, LongDataIsCutTo219Bytes) {
  d.set_retry_count(0);
  // Data longer than 219 bytes is cut to 219; the frame is 229 bytes, which is 219 plus 4 header
  // and 6 trailing bytes.
  const reply_record& r = d.execute(0xA7, std::string(400, 'z'));
  EXPECT_EQ(link.writes()[0].size(), 229u);
  EXPECT_EQ(r.sent_data, std::string(219, 'z'));
}

TEST_F(KelvoraDriver, GarbageBeyondTheBuffersIsCut) {
  // Of 1000 bytes holding no frame, received keeps at most 305, and the command ends as no_reply.
  link.push_read(std::string(500, 'A'));
  link.push_read(std::string(500, ';'));
  d.set_retry_count(0);
  const reply_record& r = d.execute(0x80, "418257;");
  EXPECT_EQ(r.received, std::string(305, 'A'));
  EXPECT_EQ(r.flags, result_flag::no_reply);
}

TEST_F(KelvoraDriver, ExchangeLogLines) {
  testing::temp_folder folder{"kelvora-log", testing::temp_folder::working::enter};
  // Each exchange logs a send line (stamp and SEQ in hex) followed by CMD and data, then a receive
  // line with the SYN count followed by the raw reply. The second command gets no reply, so its
  // body line is empty.
  d.set_log_file(true, "ejscope.log");
  std::string answer = reply(0x21, 0x80, "1;");
  link.push_read("\x16\x16"s + answer);
  d.execute(0x80, "418257;");
  d.set_retry_count(0);
  d.execute(0x23, "418257;3;");
  const std::string stamp = "; 5-03-2024  9:07:03  ";
  EXPECT_EQ(testing::file_bytes(folder.path() / "ejscope.log"),
            stamp + "21\r\n80418257;\r\n" + stamp + "21 SYN=2\r\n" + answer + "\r\n" +
                stamp + "22\r\n23418257;3;\r\n" + stamp + "21 SYN=0\r\n\r\n");
}

TEST_F(KelvoraDriver, ExchangeLogRecordsEachRepeat) {
  testing::temp_folder folder{"kelvora-log", testing::temp_folder::working::enter};
  d.set_log_file(true, "ejscope.log");
  d.set_retry_count(1);
  const std::string answer = reply(0x21, 0x80, "1;");
  // A NAK is logged under a receive line "0 SYN=0" and then "21 RETRY 1" with "NAK". The resend is
  // logged as a fresh send and receive pair.
  link.push_read("\x15");
  link.push_read(answer);
  d.execute(0x80, "418257;");
  const std::string stamp = "; 5-03-2024  9:07:03  ";
  EXPECT_EQ(testing::file_bytes(folder.path() / "ejscope.log"),
            stamp + "21\r\n80418257;\r\n" + stamp + "0 SYN=0\r\n\x15\r\n" + stamp + "21 RETRY 1\r\nNAK\r\n" +
                stamp + "21\r\n80418257;\r\n" + stamp + "21 SYN=0\r\n" + answer + "\r\n");
}

// A print is sent again only when nothing came or the register refused it:
// a reply that came cut or broken means the register took the command.
TEST_F(KelvoraDriver, PrintIsRepeatedOnlyWhenTheRegisterProvablyDidNotTakeIt) {
  std::string broken = reply(0x21, 0xEB, "");
  // XOR with 1 alters the last checksum character, so the frame arrives whole but fails its check.
  broken[broken.size() - 2] = static_cast<char>(broken[broken.size() - 2] ^ 1);
  const struct {
    const char* name;
    std::string first;
    std::size_t frames;
  } cases[] = {
      {"no byte", "", 2},
      {"NAK", "\x15", 2},
      {"cut frame", reply(0x21, 0xEB, "").substr(0, 7), 1},
      {"broken checksum", broken, 1},
  };
  // A repeat follows only an empty reply or a NAK, giving two frames; a cut or broken reply leaves
  // one frame.
  for (const auto& c : cases) {
    fake_gateway_link l;
    recording_clock k;
    driver dd(l, messages, k, t);
    dd.set_retry_count(1);
    // Without a byte the repeat finds none either: this fake has no time between replies.
    if (!c.first.empty()) {
      l.push_read(c.first);
      l.push_read(reply(0x21, 0xEB, ""));
    }
    int status = 0;
    dd.print_interval("418257", 1, 2, status);
    EXPECT_EQ(l.writes().size(), c.frames) << c.name;
  }
}

TEST_F(KelvoraDriver, LogOffWritesNothingAndThePathStaysFixed) {
  testing::temp_folder folder{"kelvora-log", testing::temp_folder::working::enter};
  d.set_retry_count(0);
  d.set_log_file(false, "off.log");
  d.execute(0x80, "418257;");
  d.set_log_file(true, "");
  d.execute(0x80, "418257;");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

  d.set_log_file(true, "first.log");
  d.execute(0x80, "418257;");
  d.set_log_file(true, "second.log");
  d.execute(0x80, "418257;");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "second.log"));
  std::string log = testing::file_bytes(folder.path() / "first.log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 8);
}

}  // namespace
}  // namespace ejscope::kelvora
