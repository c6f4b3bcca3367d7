// Every fault of the simulator as the wire shows it, the rules that choose
// when a fault is injected, the seeded storm and the faults' text form.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "integration/sim_harness.h"
#include "integration/sim_raw_client.h"
#include "sim/fault_book.h"

namespace ejscope::testing {
namespace {

using sim::fault_kind;
using sim::register_protocol;

// Counts a read as one whole reply when it ends with the frame's end byte 0x03 or is exactly the
// lone byte 0x15, the bare reply the NAK case expects; that byte carries no end byte of its own.
// An empty buffer never counts, so read_until keeps waiting.
bool frame_ended(const std::string& bytes) { return !bytes.empty() && (bytes.back() == '\x03' || bytes == "\x15"); }

// Two whole frames, for the fault that sends a reply to another command first.
bool two_frames_ended(const std::string& bytes) { return std::count(bytes.begin(), bytes.end(), '\x03') >= 2; }

// Performs the access exchange that every connection needs before frames: the 9-byte request, then
// exactly "Ready" in at most the first five bytes. It returns the same client so a test can go
// straight on sending on it.
raw_client& ready(raw_client& client) {
  client.send(std::string("KV0000001", 9));
  EXPECT_EQ(client.read_until([](const std::string& b) { return b.size() >= 5; }), "Ready");
  return client;
}

// One row per frame fault; check gets the faulted bytes, the clean reply to the very same frame
// and how many reads the client needed, so timing faults can be told apart by their read counts
// rather than by their bytes.
struct frame_fault_case {
  const char* name;
  register_protocol protocol;
  sim::fault_rule rule;
  // Checks the faulted bytes against the clean reply to the same frame.
  void (*check)(const std::string& faulted, const std::string& clean, int reads);
};

// Both frames carry SEQ 0x21, and the loop below sends each one twice, so the faulted answer is
// the answer to a resend of a frame already answered cleanly.
const std::string datecs_frame = request(0x21, 0x5A, "0");
const std::string kelvora_frame = request(0x21, 0x80, "418257;");

// Each case gets a fresh harness, so rules and counters of one case cannot reach the next.
TEST(SimFaults, EachFrameFaultShowsOnTheWire) {
  const frame_fault_case cases[] = {
      {"SYN bytes in segments of their own before the reply", register_protocol::datecs,
       {.kind = fault_kind::syn_before, .param = 3, .interval_ms = 60},
       [](const std::string& f, const std::string& clean, int reads) {
         // param 3 gives three SYN bytes ahead of an otherwise unchanged reply; with 60 ms between
         // them they arrive in separate reads, hence at least three.
         EXPECT_EQ(f, "\x16\x16\x16" + clean);
         EXPECT_GE(reads, 3);
       }},
      {"a SYN inside the frame", register_protocol::datecs, {.kind = fault_kind::syn_inside, .param = 5},
       [](const std::string& f, const std::string& clean, int) {
         // param is the offset of the inserted SYN: clean bytes 0..4, then 0x16, then the rest
         // from offset 5 unchanged.
         EXPECT_EQ(f, clean.substr(0, 5) + "\x16" + clean.substr(5));
       }},
      {"a stray byte inside the data", register_protocol::kelvora, {.kind = fault_kind::stray_byte},
       [](const std::string& f, const std::string& clean, int) {
         // Exactly one byte is added; a 'Z' is looked for only from offset 9 on, so a 'Z' in the
         // frame's opening bytes does not count, and the Kelvora parser must reject the frame.
         ASSERT_EQ(f.size(), clean.size() + 1);
         EXPECT_EQ(f.find('Z', 9) != std::string::npos, true);
         EXPECT_FALSE(parse_reply(f, true).sound);
       }},
      {"LEN one too small", register_protocol::datecs, {.kind = fault_kind::short_len},
       [](const std::string& f, const std::string& clean, int) {
         // Byte 1 is LEN; only it changes, one lower, e.g. 0x2A becomes 0x29, and every other byte
         // matches the clean reply.
         std::string expected = clean;
         expected[1] = static_cast<char>(expected[1] - 1);
         EXPECT_EQ(f, expected);
       }},
      {"NAK instead of the reply", register_protocol::kelvora, {.kind = fault_kind::nak},
       [](const std::string& f, const std::string&, int) { EXPECT_EQ(f, "\x15"); }},
      {"wrong checksum", register_protocol::datecs, {.kind = fault_kind::bad_checksum},
       [](const std::string& f, const std::string& clean, int) {
         // The size is kept and everything but the last five bytes matches, so the change lies in
         // the checksum and trailer; the Datecs parser must reject the result.
         ASSERT_EQ(f.size(), clean.size());
         EXPECT_EQ(f.substr(0, f.size() - 5), clean.substr(0, clean.size() - 5));
         EXPECT_NE(f, clean);
         EXPECT_FALSE(parse_reply(f, false).sound);
       }},
      {"a reply to another command first", register_protocol::kelvora,
       {.kind = fault_kind::other_command, .interval_ms = 50},
       [](const std::string& f, const std::string& clean, int) {
         // The stray reply comes first and the clean one is the tail of what was read; the prefix
         // must be a sound frame of its own whose SEQ or command differs from 0x21/0x80.
         ASSERT_GT(f.size(), clean.size());
         EXPECT_EQ(f.substr(f.size() - clean.size()), clean);
         const parsed_reply other = parse_reply(f.substr(0, f.size() - clean.size()), true);
         EXPECT_TRUE(other.sound);
         EXPECT_TRUE(other.seq != 0x21 || other.command != 0x80);
       }},
      {"a Kelvora error code", register_protocol::kelvora, {.kind = fault_kind::kelvora_error, .text = "0CD0"},
       [](const std::string& f, const std::string&, int) {
         // A well-formed frame carrying the rule's text as its error code and no data.
         const parsed_reply r = parse_reply(f, true);
         EXPECT_TRUE(r.sound);
         EXPECT_EQ(r.error_code, "0CD0");
         EXPECT_EQ(r.data, "");
       }},
      {"a reply split over writes", register_protocol::datecs,
       {.kind = fault_kind::split, .param = 3, .interval_ms = 80},
       [](const std::string& f, const std::string& clean, int reads) {
         // Splitting changes no byte: the reply only arrives in pieces 80 ms apart, so at least
         // two reads.
         EXPECT_EQ(f, clean);
         EXPECT_GE(reads, 2);
       }},
      {"one byte at a time", register_protocol::kelvora, {.kind = fault_kind::slow_sender, .interval_ms = 3},
       [](const std::string& f, const std::string& clean, int reads) {
         // With one byte every 3 ms the reply is byte-identical but needs more than five reads.
         EXPECT_EQ(f, clean);
         EXPECT_GT(reads, 5);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim_harness h;
    sim::fault_rule rule = c.rule;
    rule.skip = 1;  // the first answer is clean, the resend of the same frame gets the fault
    h.fault(rule);
    raw_client client(h.port(c.protocol));
    ready(client);
    // The resend must be the same frame, with the same SEQ, as the first send.
    const std::string& frame = c.protocol == register_protocol::datecs ? datecs_frame : kelvora_frame;
    client.send(frame);
    // The clean reply is taken first and must parse, so each check compares against a known-good
    // reply; the second argument of parse_reply selects Kelvora parsing.
    const std::string clean = client.read_until(frame_ended);
    ASSERT_TRUE(parse_reply(clean, c.protocol == register_protocol::kelvora).sound);
    client.send(frame);
    // The other_command fault sends two frames, so reading stops only after the second end byte;
    // 5000 ms gives the slow faults room to finish.
    const bool two = c.rule.kind == fault_kind::other_command;
    const std::string faulted = client.read_until(two ? two_frames_ended : frame_ended, 5000);
    c.check(faulted, clean, client.reads);
    // Over the two answers, the rule struck just once.
    EXPECT_EQ(h.sim().faults_injected(), 1);
  }
}

TEST(SimFaults, SilenceAnswersNothingAndTheNextRequestIsAnswered) {
  sim_harness h;
  // Silence is limited to command 0x5A; 300 ms of quiet yield nothing, the connection stays open,
  // and a request with the new SEQ 0x22 still gets a sound reply.
  h.fault({.kind = fault_kind::silence, .command = 0x5A});
  raw_client client(h.datecs_port());
  ready(client);
  client.send(datecs_frame);
  EXPECT_EQ(client.read_quiet(300), "");
  EXPECT_FALSE(client.closed());
  client.send(request(0x22, 0x5A, "0"));
  EXPECT_TRUE(parse_reply(client.read_until(frame_ended), false).sound);
}

TEST(SimFaults, ClosedConnectionNeedsANewHandshake) {
  sim_harness h;
  // Any command's reply may be replaced by closing the connection; the inner block ends the first
  // client before a second one connects.
  h.fault({.kind = fault_kind::close_connection});
  {
    raw_client client(h.kelvora_port());
    ready(client);
    client.send(kelvora_frame);
    // The predicate never says done, so this reads for up to 2000 ms or until the simulator closes
    // the socket.
    client.read_until([](const std::string&) { return false; }, 2000);
    EXPECT_TRUE(client.closed());
  }
  // A fresh connection must repeat the access exchange before its frame is answered, and the
  // simulator must have accepted exactly two connections.
  raw_client again(h.kelvora_port());
  ready(again);
  again.send(kelvora_frame);
  EXPECT_TRUE(parse_reply(again.read_until(frame_ended), true).sound);
  EXPECT_EQ(h.sim().connections_accepted(), 2);
}

// Each handshake fault is met with a raw access request instead of ready, so a wrong answer can be
// compared as bytes.
TEST(SimFaults, HandshakeFaults) {
  const struct {
    const char* name;
    sim::fault_rule rule;
    const char* expected;
    bool closes;
    int min_reads;
  } cases[] = {
      {"wrong text", {.kind = fault_kind::wrong_ready}, "ready", false, 1},
      {"Ready with a line break", {.kind = fault_kind::wrong_ready, .text = "Ready\n"}, "Ready\n", false, 1},
      {"Re + ady", {.kind = fault_kind::ready_split, .interval_ms = 150}, "Ready", false, 2},
      {"silent gateway", {.kind = fault_kind::silence, .on_handshake = true}, "", false, 0},
      {"gateway that closes", {.kind = fault_kind::close_connection, .on_handshake = true}, "", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim_harness h;
    h.fault(c.rule);
    raw_client client(h.datecs_port());
    client.send(std::string("KV0000001", 9));
    // Six bytes is one more than "Ready", so "Ready\n" is seen whole while shorter answers end
    // only at the 600 ms limit; a split answer 150 ms apart shows up as two reads.
    const std::string reply = client.read_until([](const std::string& b) { return b.size() >= 6; }, 600);
    EXPECT_EQ(reply, c.expected);
    EXPECT_EQ(client.closed(), c.closes);
    EXPECT_GE(client.reads, c.min_reads);
  }
}

TEST(SimFaults, PacketWithWrongCrcAndPacketSplitOverWrites) {
  sim_harness h;
  // The CRC fault hits the packet answering the range request (command 0x10), the split hits the
  // packet answering continue (0x21).
  h.fault({.kind = fault_kind::bad_crc, .command = 0x10});
  h.fault({.kind = fault_kind::split, .command = 0x21, .param = 2, .interval_ms = 80});
  raw_client client(h.datecs_port());
  ready(client);
  client.send(range_packet(1, 1, 3));
  std::string p = client.read_until(packet_whole);
  ASSERT_TRUE(packet_whole(p));
  // A packet holds a two-byte little-endian data size at offset 8, its data from offset 10 and a
  // two-byte CRC right after; with size 100 the CRC sits at bytes 110 and 111.
  std::size_t size = get_le(p, 8, 2);
  EXPECT_NE(get_le(p, 10 + size, 2), crc16(p.substr(10, size)));
  client.send(continue_packet);
  p = client.read_until(packet_whole);
  ASSERT_TRUE(packet_whole(p));
  size = get_le(p, 8, 2);
  EXPECT_EQ(get_le(p, 10 + size, 2), crc16(p.substr(10, size)));
  EXPECT_GE(client.reads, 2);
  // The four bytes at offset 4 give the document number; 2 here shows the bad CRC on the first
  // packet did not hold back the stream.
  EXPECT_EQ(get_le(p, 4, 4), 2u);  // the stream went on with the next document
}

TEST(SimFaults, StreamStopsInsideADocument) {
  sim_harness h;
  // The stream stops partway through its second document instead of finishing it.
  h.fault({.kind = fault_kind::stream_stops, .command = 0x21});
  raw_client client(h.kelvora_port());
  ready(client);
  client.send(range_packet(1, 1, 5));
  std::string p = client.read_until(packet_whole);
  // Byte 2 of a packet tells its state, per the comments here: 0 a whole document, 2 one begun, 1
  // the end of the range.
  EXPECT_EQ(p[2], '\x00');  // document 1 whole
  client.send(continue_packet);
  p = client.read_until(packet_whole);
  EXPECT_EQ(p[2], '\x02');  // document 2 begun …
  EXPECT_EQ(get_le(p, 4, 4), 2u);
  // The partial packet holds less data than the tape's text of that document.
  EXPECT_LT(get_le(p, 8, 2), h.tape().find(1, 2)->text.size());
  client.send(continue_packet);
  p = client.read_until(packet_whole);
  EXPECT_EQ(p[2], '\x01');  // … and the range ends without its rest
  // The range ends with an empty packet, the rest of document 2 never sent.
  EXPECT_EQ(get_le(p, 8, 2), 0u);
}

TEST(SimFaults, HostilePackets) {
  sim_harness h;
  // Three packet rules: an oversized but otherwise consistent first packet, then, for the next two
  // continues, a header promising 900 bytes more than are sent and 700 bytes of garbage; the test
  // expects them met in that order.
  h.fault({.kind = fault_kind::oversized_packet, .command = 0x10});
  h.fault({.kind = fault_kind::length_past_end, .command = 0x21, .param = 900});
  h.fault({.kind = fault_kind::garbage, .command = 0x21, .param = 700});
  raw_client client(h.datecs_port());
  ready(client);
  client.send(range_packet(1, 1, 4));
  std::string p = client.read_until(packet_whole);
  ASSERT_TRUE(packet_whole(p));
  // Larger than 1460 bytes, yet its total is still 12 header and CRC bytes plus the announced
  // size, and its CRC matches.
  EXPECT_GT(p.size(), 1460u);
  std::size_t size = get_le(p, 8, 2);
  EXPECT_EQ(p.size(), 12 + size);
  EXPECT_EQ(get_le(p, 10 + size, 2), crc16(p.substr(10, size)));

  client.send(continue_packet);
  // read_quiet keeps whatever arrives within 300 ms, as the missing bytes never come.
  p = client.read_quiet(300);
  ASSERT_GE(p.size(), 12u);
  // With 200 bytes received, say, the size field reads 200 - 12 + 900 = 1088.
  EXPECT_EQ(get_le(p, 8, 2), p.size() - 12 + 900);  // announces 900 bytes that never come

  client.send(continue_packet);
  // The garbage is exactly 700 bytes, no more.
  EXPECT_EQ(client.read_until([](const std::string& b) { return b.size() >= 700; }).size(), 700u);
}

TEST(SimFaults, EndlessStreamNeverEndsItsDocument) {
  sim_harness h;
  h.fault({.kind = fault_kind::endless_stream, .command = 0x21});
  raw_client client(h.kelvora_port());
  ready(client);
  client.send(range_packet(1, 1, 2));
  client.read_until(packet_whole);
  // Fifty continues in a row each return document 2 still in progress (state 2), never its end.
  for (int i = 0; i < 50; ++i) {
    client.send(continue_packet);
    const std::string p = client.read_until(packet_whole);
    ASSERT_TRUE(packet_whole(p));
    EXPECT_EQ(p[2], '\x02');
    EXPECT_EQ(get_le(p, 4, 4), 2u);
  }
  // A new range ends it.
  client.send(range_packet(1, 1, 1));
  // A fresh range request ends the endless document and the range at once (state 1).
  EXPECT_EQ(client.read_until(packet_whole)[2], '\x01');
}

TEST(SimFaults, NoiseInsteadOfAReply) {
  sim_harness h;
  // The garbage rule has no command, so it replaces the reply to any frame; param sets its length.
  h.fault({.kind = fault_kind::garbage, .param = 1000});
  raw_client client(h.datecs_port());
  ready(client);
  client.send(datecs_frame);
  const std::string noise = client.read_until([](const std::string& b) { return b.size() >= 1000; });
  EXPECT_EQ(noise.size(), 1000u);
  // Each of 0x01, 0x03, 0x15 and 0x16 occurs somewhere in the noise, so a reader meets framing
  // bytes that do not frame anything.
  for (const char protocol_byte : {'\x01', '\x03', '\x15', '\x16'}) {
    EXPECT_NE(noise.find(protocol_byte), std::string::npos);
  }
}

TEST(SimFaults, RulesMatchCommandAndProtocolSkipAndCount) {
  sim_harness h;
  // Rule: NAK only for command 0xA7 on Kelvora, spare the first match, then strike two; Datecs
  // 0xA7 and Kelvora 0x80 frames never match.
  h.fault({.kind = fault_kind::nak, .command = 0xA7, .protocol = register_protocol::kelvora, .skip = 1, .times = 2});
  raw_client datecs(h.datecs_port());
  raw_client kelvora(h.kelvora_port());
  ready(datecs);
  ready(kelvora);
  std::string answers;
  // Kelvora uses seq and seq + 1 in each round, so seq moves by two; the Datecs connection has its
  // own SEQ sequence.
  std::uint8_t seq = 0x21;
  for (int i = 0; i < 5; ++i) {
    datecs.send(request(seq, 0xA7, "1,1,0"));
    EXPECT_NE(datecs.read_until(frame_ended), "\x15");
    kelvora.send(request(seq, 0x80, "418257;"));
    EXPECT_NE(kelvora.read_until(frame_ended), "\x15");
    kelvora.send(request(static_cast<std::uint8_t>(seq + 1), 0xA7, "418257;1;1;" + std::to_string(i) + ";"));
    answers += kelvora.read_until(frame_ended) == "\x15" ? 'N' : '.';
    seq = static_cast<std::uint8_t>(seq + 2);
  }
  // Round 0 is skipped, rounds 1 and 2 are NAKed, and with times = 2 used up, rounds 3 and 4 are
  // clean.
  EXPECT_EQ(answers, ".NN..");
  EXPECT_EQ(h.sim().injected_kinds(), (std::vector<fault_kind>{fault_kind::nak, fault_kind::nak}));
}

TEST(SimFaults, AlwaysMeansEveryMatchingReply) {
  sim_harness h;
  // times = -1 removes the limit: all eight requests, SEQ 0x21 to 0x28, get NAK until clear_faults
  // drops the rule.
  h.fault({.kind = fault_kind::nak, .times = -1});
  raw_client client(h.datecs_port());
  ready(client);
  for (std::uint8_t seq = 0x21; seq < 0x29; ++seq) {
    client.send(request(seq, 0x5A, "0"));
    EXPECT_EQ(client.read_until(frame_ended), "\x15");
  }
  h.sim().clear_faults();
  client.send(request(0x30, 0x5A, "0"));
  EXPECT_TRUE(parse_reply(client.read_until(frame_ended), false).sound);
}

// A rule with a probability strikes some of its matching replies, the same
// ones for the same seed, and never more than `times`.
TEST(SimFaults, RuleAtRandomPerReply) {
  // Runs 32 requests (SEQ 0x21 to 0x40) under a 50 % rule and records N for each NAK and '.' for
  // each answer.
  const auto struck = [](std::uint64_t seed, int times) {
    sim_harness h;
    h.fault({.kind = fault_kind::nak, .times = times, .probability = 0.5, .seed = seed});
    raw_client client(h.datecs_port());
    ready(client);
    std::string answers;
    for (std::uint8_t seq = 0x21; seq < 0x41; ++seq) {
      client.send(request(seq, 0x5A, "0"));
      answers += client.read_until(frame_ended) == "\x15" ? 'N' : '.';
    }
    return answers;
  };
  // The same seed repeats the same pattern, another seed changes it, and the NAK count stays
  // strictly between 4 and 28 of the 32.
  const std::string first = struck(5, -1);
  EXPECT_EQ(struck(5, -1), first);
  EXPECT_NE(struck(6, -1), first);
  const auto naks = std::count(first.begin(), first.end(), 'N');
  EXPECT_GT(naks, 4);
  EXPECT_LT(naks, 28);
  // With times = 2 the random rule still stops after two strikes.
  const std::string limited = struck(5, 2);
  EXPECT_EQ(std::count(limited.begin(), limited.end(), 'N'), 2);
}

// A frame sent again with its SEQ is answered as before, and the command is
// not executed twice: a print stays one print.
TEST(SimFaults, RepeatedSeqIsAnsweredWithoutExecutingAgain) {
  sim_harness h;
  raw_client client(h.datecs_port());
  ready(client);
  // Command 0xEB with SEQ 0x21 is sent twice, then once with SEQ 0x22; the resend gets a
  // byte-identical reply.
  const std::string print = request(0x21, 0xEB, "3,4");
  client.send(print);
  const std::string first = client.read_until(frame_ended);
  client.send(print);
  EXPECT_EQ(client.read_until(frame_ended), first);
  client.send(request(0x22, 0xEB, "3,4"));
  client.read_until(frame_ended);
  // Only the two distinct SEQs print; the log marks just the resend as a repeat with the earlier
  // frame's SEQ.
  EXPECT_EQ(h.sim().printed().size(), 2u);
  const auto requests = h.sim().requests();
  ASSERT_EQ(requests.size(), 4u);  // the access request and three frames
  EXPECT_FALSE(requests[1].repeat);
  EXPECT_TRUE(requests[2].repeat);
  EXPECT_EQ(requests[2].seq, requests[1].seq);
  EXPECT_FALSE(requests[3].repeat);
}

// Runs a fixed exchange against a storm and returns the faults it drew.
std::vector<fault_kind> storm_run(std::uint64_t seed) {
  sim_harness h;
  // Each of the 32 rounds holds one frame exchange (command 0xA7, data varying with seq) and one
  // packet exchange, 64 chances at 50 %.
  h.sim().set_random_faults({.seed = seed, .probability = 0.5, .kinds = {fault_kind::nak, fault_kind::bad_checksum,
                                                                          fault_kind::syn_inside, fault_kind::bad_crc}});
  raw_client client(h.datecs_port());
  ready(client);
  for (std::uint8_t seq = 0x21; seq < 0x41; ++seq) {
    client.send(request(seq, 0xA7, "1,1," + std::to_string(seq)));
    client.read_until(frame_ended);
    client.send(range_packet(1, 1, 1));
    client.read_until(packet_whole);
  }
  // The storm's draws are returned in the order injected, so two runs compare as sequences.
  return h.sim().injected_kinds();
}

TEST(SimFaults, StormDependsOnItsSeedAndFitsEachExchange) {
  const auto first = storm_run(42);
  EXPECT_EQ(storm_run(42), first);
  // A different seed must change the draws; 64 exchanges at 50 % should land between 10 and 60
  // faults.
  EXPECT_NE(storm_run(43), first);
  EXPECT_GT(first.size(), 10u);
  EXPECT_LT(first.size(), 60u);
  // bad_crc fits only packets and nak only frames, as the fits test shows, so both appearing means
  // each kind struck the exchange it fits.
  EXPECT_NE(std::find(first.begin(), first.end(), fault_kind::bad_crc), first.end());
  EXPECT_NE(std::find(first.begin(), first.end(), fault_kind::nak), first.end());
}

TEST(SimFaults, FitsTellsWhichExchangeAKindCanSpoil) {
  // The fourth field of a packet exchange tells whether a document is under way; stream_stops fits
  // only then.
  const sim::exchange_info frame_d{sim::exchange::frame, register_protocol::datecs, 0xA7, false};
  const sim::exchange_info frame_k{sim::exchange::frame, register_protocol::kelvora, 0xA7, false};
  const sim::exchange_info packet_doc{sim::exchange::packet, register_protocol::datecs, 0x21, true};
  const sim::exchange_info packet_end{sim::exchange::packet, register_protocol::datecs, 0x21, false};
  const sim::exchange_info hello{sim::exchange::handshake, register_protocol::datecs, 0, false};
  EXPECT_FALSE(sim::fits(fault_kind::kelvora_error, frame_d, false));
  EXPECT_TRUE(sim::fits(fault_kind::kelvora_error, frame_k, false));
  EXPECT_FALSE(sim::fits(fault_kind::bad_crc, frame_k, false));
  EXPECT_TRUE(sim::fits(fault_kind::bad_crc, packet_end, false));
  EXPECT_TRUE(sim::fits(fault_kind::stream_stops, packet_doc, false));
  EXPECT_FALSE(sim::fits(fault_kind::stream_stops, packet_end, false));
  EXPECT_FALSE(sim::fits(fault_kind::nak, packet_doc, false));
  // Silence fits the handshake only when the last argument is true, and with it true no longer
  // fits a frame; ready_split fits the handshake without it.
  EXPECT_FALSE(sim::fits(fault_kind::silence, hello, false));
  EXPECT_TRUE(sim::fits(fault_kind::silence, hello, true));
  EXPECT_FALSE(sim::fits(fault_kind::silence, frame_d, true));
  EXPECT_TRUE(sim::fits(fault_kind::ready_split, hello, false));
}

TEST(SimFaultText, TextFormsOfRulesAndStorms) {
  // A rule's text is its kind followed by comma-separated key=value pairs; cmd is hexadecimal, so
  // A7 gives 0xA7, and p and seed make it random.
  auto parsed = sim::parse_fault("nak,cmd=A7,proto=kelvora,skip=2,times=-1");
  ASSERT_TRUE(parsed.rule);
  EXPECT_EQ(parsed.rule->kind, fault_kind::nak);
  EXPECT_EQ(parsed.rule->command, 0xA7);
  EXPECT_EQ(parsed.rule->protocol, register_protocol::kelvora);
  EXPECT_EQ(parsed.rule->skip, 2);
  EXPECT_EQ(parsed.rule->times, -1);
  parsed = sim::parse_fault("wrong_ready,text=READY");
  EXPECT_EQ(parsed.rule->text, "READY");
  parsed = sim::parse_fault("silence,handshake=1");
  EXPECT_TRUE(parsed.rule->on_handshake);
  parsed = sim::parse_fault("split,param=4,interval=7");
  EXPECT_EQ(parsed.rule->param, 4);
  EXPECT_EQ(parsed.rule->interval_ms, 7);
  parsed = sim::parse_fault("bad_crc,times=-1,p=0.3,seed=7");
  EXPECT_DOUBLE_EQ(parsed.rule->probability, 0.3);
  EXPECT_EQ(parsed.rule->seed, 7u);
  EXPECT_EQ(parsed.rule->times, -1);
  // The kind random yields a storm instead of a rule, its kinds joined by '+'.
  parsed = sim::parse_fault("random,seed=9,p=0.25,kinds=nak+bad_crc");
  ASSERT_TRUE(parsed.storm);
  EXPECT_FALSE(parsed.rule);
  EXPECT_EQ(parsed.storm->seed, 9u);
  EXPECT_DOUBLE_EQ(parsed.storm->probability, 0.25);
  EXPECT_EQ(parsed.storm->kinds, (std::vector<fault_kind>{fault_kind::nak, fault_kind::bad_crc}));
  // Each of these must throw invalid_argument: empty text, an unknown kind, a command above one
  // byte or not hexadecimal, a key without value, an unknown key, an unknown protocol or kind in
  // the list, and a probability that is above 1 or not a number.
  for (const char* bad : {"", "no_such_fault", "nak,cmd=1FF", "nak,cmd=zz", "nak,skip", "nak,colour=red",
                          "random,p=2", "random,kinds=nak+bogus", "nak,proto=other", "nak,p=1.5", "nak,p=x"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(sim::parse_fault(bad), std::invalid_argument);
  }
  // Each enumerator value from 0 up to endless_stream must survive a trip through its name and
  // back.
  for (int k = 0; k <= static_cast<int>(fault_kind::endless_stream); ++k) {
    const auto kind = static_cast<fault_kind>(k);
    EXPECT_EQ(sim::fault_from_name(sim::fault_name(kind)), kind);
  }
}

}  // namespace
}  // namespace ejscope::testing
