/*
 * Tests the two ways packets are read from a fake gateway link. exchange_packet writes one request
 * and returns one reply packet, however the bytes are split across reads. exchange_range writes a
 * range request, then one continue request per further reply. It joins the decoded texts of
 * complete documents into lines and sorts document numbers into complete and incomplete. Each case
 * queues reads on a fresh link, runs the exchange, then checks the result and every write the link
 * recorded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_gateway_link.h"
#include "retrieval/packet.h"
#include "retrieval/packet_assembly.h"
#include "retrieval/packet_exchange.h"
#include "retrieval_fakes.h"
#include "text/base64.h"

namespace ejscope {
namespace {

using testing::fake_gateway_link;
using testing::packet_register_link;
using text::base64_encode;

// Forwards to the shared fake's builder. bad_crc gives a CRC that does not match the payload, and
// the stream cases expect that packet's document to be dropped.
std::string packet(int flags, int document, const std::string& payload, bool bad_crc = false) {
  return packet_register_link::packet(flags, document, payload, bad_crc);
}

// Returns an opened link. A link that is never opened gets no write and gives back no reply, as
// ClosedLinkExchangesNothing expects.
fake_gateway_link open_link() {
  fake_gateway_link link;
  link.open();
  return link;
}

TEST(RetrievalExchangePacket, ReadsOnePacketWhole) {
  const std::string p = packet(0x00, 3, base64_encode(std::string(900, 'x')));
  // reply is what exchange_packet must hand back: the bytes up to the packet's announced end, or
  // whatever had arrived when an empty read (a time-out) came. In "header in pieces" the first two
  // reads give 9 bytes, one short of the 10-byte header, so the length's high byte arrives only
  // with the third read.
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::string reply;
  } cases[] = {
      {"one read", {p}, p},
      {"split in three", {p.substr(0, 4), p.substr(4, 700), p.substr(704)}, p},
      {"header in pieces", {p.substr(0, 1), p.substr(1, 8), p.substr(9)}, p},
      {"bytes after the packet are not taken", {p + "EXTRA"}, p},
      {"time-out before anything", {""}, ""},
      {"peer stops inside the packet", {p.substr(0, 500)}, p.substr(0, 500)},
      {"foreign byte ends at once", {"\x15", p}, "\x15"},
  };
  // reply starts as "old" to show that it is replaced, not appended to, so the time-out case must
  // leave it empty.
  for (const auto& c : cases) {
    fake_gateway_link link = open_link();
    for (const auto& r : c.reads) link.push_read(r);
    std::string reply = "old";
    exchange_packet(link, timeouts{}.scaled(1000), continue_request(), reply);
    EXPECT_EQ(reply, c.reply) << c.name;
    // Whatever comes back, exactly one continue request is written. In the foreign-byte case the
    // whole packet queued after it stays unread.
    ASSERT_EQ(link.writes().size(), 1u) << c.name;
    EXPECT_EQ(link.writes()[0], continue_request()) << c.name;
  }
}

TEST(RetrievalExchangePacket, ClosedLinkExchangesNothing) {
  fake_gateway_link link;
  std::string reply = "old";
  exchange_packet(link, timeouts{}, continue_request(), reply);
  // The reply is still cleared even though nothing was exchanged.
  EXPECT_TRUE(reply.empty());
  EXPECT_TRUE(link.writes().empty());
}

TEST(RetrievalExchangePacket, OversizedPacketIsReadToItsEndAndRefused) {
  // 2000 payload bytes: more than a packet may hold, read whole so the stream stays in step.
  const std::string p = packet(0x00, 3, std::string(2000, 'A'));
  fake_gateway_link link = open_link();
  link.push_read(p);
  std::string reply;
  exchange_packet(link, timeouts{}.scaled(1000), continue_request(), reply);
  EXPECT_EQ(reply, p);
  // exchange_packet returns the bytes whole, and only the parser marks them oversized.
  EXPECT_EQ(parse_reply_packet(reply).state, packet_state::oversized);
}

// lines holds the decoded texts of complete documents. complete and incomplete hold document
// numbers in order. whole tells whether the range ended cleanly. exchanges is the number of writes
// expected.
struct stream_case {
  const char* name;
  std::vector<std::string> packets;  // one reply per exchange, in order
  std::vector<std::string> lines;
  std::vector<int> complete, incomplete;
  bool whole;
  std::size_t exchanges;
};

// As the cases use them: flag 0x02 continues a document, 0x00 ends it, 0x01 ends the range after
// its payload, 0x08 also ends it, and 0x03 is refused. Every run asks for receipts 1..2. So a
// time-out after document 1 names document 2 incomplete, while one after document 2 names nothing
// yet leaves whole false.
TEST(RetrievalExchangeRange, PacketStreams) {
  const std::string a = base64_encode("<DAT>1"), b = base64_encode("2"), c = base64_encode("3</DAT>");
  const stream_case cases[] = {
      {"three packets make one document, then the end",
       {packet(0x02, 1, a), packet(0x02, 1, b), packet(0x00, 1, c), packet(0x01, 1, "")},
       {"<DAT>123</DAT>"}, {1}, {}, true, 4},
      {"two texts in one payload", {packet(0x01, 4, a + '\0' + c + '\0')}, {"<DAT>13</DAT>"}, {4}, {}, true, 1},
      {"flag 0x04 ends after its payload is used", {packet(0x04, 2, a), packet(0x00, 3, b)}, {"<DAT>1"}, {2}, {}, true, 1},
      {"flag 0x08 ends", {packet(0x00, 2, a), packet(0x08, 3, b)}, {"<DAT>1", "2"}, {2, 3}, {}, true, 2},
      {"bad CRC drops the whole document, the next one stays",
       {packet(0x02, 5, a), packet(0x00, 5, c, true), packet(0x00, 6, b), packet(0x01, 6, "")},
       {"2"}, {6}, {5}, false, 4},
      {"bad CRC of a one-packet document", {packet(0x00, 7, a, true), packet(0x01, 7, "")}, {}, {}, {7}, false, 2},
      {"oversized packet drops its document",
       {packet(0x00, 7, std::string(1449, 'A')), packet(0x01, 8, b)}, {"2"}, {8}, {7}, false, 2},
      {"stream stops inside a document", {packet(0x00, 1, a), packet(0x02, 2, b), ""}, {"<DAT>1"}, {1}, {2}, false, 3},
      // The register did not end the range: the document it did not reach is named.
      {"stream stops between documents", {packet(0x00, 1, a), ""}, {"<DAT>1"}, {1}, {2}, false, 2},
      {"no reply at all", {""}, {}, {}, {1}, false, 1},
      {"foreign reply between documents", {packet(0x00, 1, a), "\x15"}, {"<DAT>1"}, {1}, {2}, false, 2},
      {"stream stops after the range's last number", {packet(0x00, 1, a), packet(0x00, 2, b), ""},
       {"<DAT>1", "2"}, {1, 2}, {}, false, 3},
      {"foreign reply ends the range", {packet(0x02, 1, a), "\x15"}, {}, {}, {1}, false, 2},
      {"cut reply ends the range", {packet(0x00, 1, a).substr(0, 9)}, {}, {}, {1}, false, 1},
      {"range ends while a document continues", {packet(0x02, 1, a), packet(0x01, 1, "")}, {}, {}, {1}, false, 2},
      {"a bare packet ends a continuing document", {packet(0x02, 1, a), packet(0x00, 1, ""), packet(0x01, 2, b)},
       {"2"}, {2}, {1}, false, 3},
      {"another document's packet while one continues",
       {packet(0x02, 1, a), packet(0x00, 2, b), packet(0x01, 2, "")}, {"2"}, {2}, {1}, false, 3},
      {"flags 0x03: continuing yet last", {packet(0x03, 9, a)}, {}, {}, {9}, false, 1},
      {"empty payload packets add nothing", {packet(0x00, 1, ""), packet(0x01, 1, "")}, {}, {}, {}, true, 2},
      {"more documents than the range holds",
       {packet(0x00, 1, a), packet(0x00, 2, b), packet(0x00, 3, c), packet(0x00, 4, a)},
       {"<DAT>1", "2", "3</DAT>"}, {1, 2, 3}, {}, false, 3},
  };
  for (const auto& sc : cases) {
    fake_gateway_link link = open_link();
    for (const auto& p : sc.packets) link.push_read(p);
    std::vector<std::string> lines;
    std::vector<int> progress;
    // The progress callback is collected but not checked. In the last case the run stops after
    // document 3, past the range's end, and the fourth queued packet is never asked for.
    const range_outcome out = exchange_range(link, timeouts{}.scaled(1000), 1, 2, number_kind::receipt, lines,
                                             [&](std::int32_t d) { progress.push_back(d); });
    EXPECT_EQ(lines, sc.lines) << sc.name;
    EXPECT_EQ(std::vector<int>(out.complete.begin(), out.complete.end()), sc.complete) << sc.name;
    EXPECT_EQ(std::vector<int>(out.incomplete.begin(), out.incomplete.end()), sc.incomplete) << sc.name;
    EXPECT_EQ(out.whole, sc.whole) << sc.name;
    // The first write is the range request, and each later write is a continue request, one per
    // further reply read.
    ASSERT_EQ(link.writes().size(), sc.exchanges) << sc.name;
    EXPECT_EQ(link.writes()[0], range_request(number_kind::receipt, 1, 2)) << sc.name;
    for (std::size_t i = 1; i < link.writes().size(); ++i) EXPECT_EQ(link.writes()[i], continue_request()) << sc.name;
  }
}

// The tail of a packet cut by its wait is read out with it, so that the
// next exchange takes its own reply and not that tail.
TEST(RetrievalExchangeRange, ACutPacketsTailIsReadOutBeforeTheNextExchange) {
  const std::string a = base64_encode("<DAT>1</DAT>");
  const std::string cut = packet(0x01, 1, a);
  fake_gateway_link link = open_link();
  // The queued reads are: 12 bytes, a time-out, the packet's tail, another time-out. The first
  // call must consume all four and still report document 1 incomplete.
  for (const std::string& read : {cut.substr(0, 12), std::string(), cut.substr(12), std::string()}) link.push_read(read);
  std::vector<std::string> lines;
  range_outcome out = exchange_range(link, timeouts{}.scaled(1000), 1, 1, number_kind::receipt, lines, {});
  EXPECT_EQ(std::vector<int>(out.incomplete.begin(), out.incomplete.end()), std::vector<int>{1});
  EXPECT_EQ(link.pending_reads(), 0u);

  // A new whole packet now gives document 1 whole, which shows no leftover tail was taken as this
  // reply.
  link.push_read(packet(0x01, 1, a));
  out = exchange_range(link, timeouts{}.scaled(1000), 1, 1, number_kind::receipt, lines, {});
  EXPECT_TRUE(out.whole);
  EXPECT_EQ(lines, std::vector<std::string>{"<DAT>1</DAT>"});
}

TEST(RetrievalExchangeRange, DocumentsSpreadOverManyPackets) {
  packet_register_link reg;
  for (int n = 1; n <= 3; ++n) reg.add(1, n, testing::receipt_xml(n));
  std::vector<std::string> lines;
  const range_outcome out = exchange_range(reg, timeouts{}.scaled(1000), 1, 3, number_kind::receipt, lines, {});
  ASSERT_EQ(lines.size(), 3u);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(lines[static_cast<std::size_t>(n - 1)], testing::receipt_xml(n));
  EXPECT_TRUE(out.whole);
  // More than six continue requests for three documents means each document spans several packets.
  EXPECT_GT(reg.continues, 6);
}

}  // namespace
}  // namespace ejscope
