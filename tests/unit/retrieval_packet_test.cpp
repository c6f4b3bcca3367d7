/*
 * Tests the byte level of the packet protocol: the CRC-16/MODBUS values, the exact bytes of range
 * and continue requests, parsing a reply into a state, flags, document number and payload,
 * decoding a payload's base64 texts, and the packet size a header announces. reply() builds the
 * packets that the parsing cases feed in, with the same layout that announced_packet_size reads.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "retrieval/crc16.h"
#include "retrieval/packet.h"
#include "text/base64.h"

namespace ejscope {
namespace {

// Builds a string from byte values, one char each, so bytes above 0x7F can be written as numbers.
std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

// A reply packet with the given flags, document number and payload; the CRC
// is right unless crc_delta is given.
std::string reply(int flags, std::int32_t document, const std::string& payload, int crc_delta = 0) {
  // Two 0x07 marks, flags and a zero byte come first. The 4-byte document number and 2-byte
  // payload length follow, both low byte first, so the header is 10 bytes and the packet is
  // payload + 12.
  std::string p = bytes({0x07, 0x07, flags, 0});
  const auto u = static_cast<std::uint32_t>(document);
  // A negative number such as -3 goes out through its unsigned form as FD FF FF FF.
  for (int s = 0; s < 32; s += 8) p.push_back(static_cast<char>((u >> s) & 0xFF));
  p.push_back(static_cast<char>(payload.size() & 0xFF));
  p.push_back(static_cast<char>(payload.size() >> 8));
  p += payload;
  // The CRC covers only the payload. crc_delta is added before the cast, so 1 gives a CRC one off,
  // wrapping past 0xFFFF.
  const auto crc = static_cast<std::uint16_t>(crc16_modbus(payload.data(), payload.size()) + crc_delta);
  p.push_back(static_cast<char>(crc & 0xFF));
  p.push_back(static_cast<char>(crc >> 8));
  return p;
}

// Empty input leaves the initial 0xFFFF. The third input is the body of a receipt request for
// 1..10, whose 0x74C5 appears as C5 74 in RangeRequestBytes. The input 02 00 gives the 00 D0
// ending of continue_request.
TEST(RetrievalCrc16, ModbusValues) {
  struct Case {
    std::string data;
    std::uint16_t crc;
  } cases[] = {
      {"", 0xFFFF},
      {"123456789", 0x4B37},  // the check value of CRC-16/MODBUS
      {bytes({0x01, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00}), 0x74C5},
      {bytes({0x02, 0x00}), 0xD000},
  };
  for (const auto& c : cases) EXPECT_EQ(crc16_modbus(c.data.data(), c.data.size()), c.crc) << c.data;
}

// Byte 3 matches the body length: 9 for the kind digit plus two 4-byte numbers, and 2 in the
// continue request.
TEST(RetrievalPacket, RangeRequestBytes) {
  struct Case {
    number_kind kind;
    std::int32_t first, last;
    std::string expected;
  } cases[] = {
      {number_kind::receipt, 1, 10, bytes({0x07, 0x07, 0x10, 0x09, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0xC5, 0x74})},
  };
  for (const auto& c : cases) EXPECT_EQ(range_request(c.kind, c.first, c.last), c.expected);

  // Other kinds and numbers: the layout holds, the CRC covers the 9 body bytes.
  struct Layout {
    number_kind kind;
    std::int32_t first, last;
  } layouts[] = {{number_kind::z_report, 5, 8}, {number_kind::receipt, 70000, 70100}, {number_kind::receipt, -1, 2147483647}};
  for (const auto& l : layouts) {
    const std::string r = range_request(l.kind, l.first, l.last);
    ASSERT_EQ(r.size(), 16u);
    EXPECT_EQ(r.substr(0, 5), bytes({0x07, 0x07, 0x10, 0x09, 0x00}));
    EXPECT_EQ(static_cast<unsigned char>(r[5]), kind_digit(l.kind));
    std::uint32_t first = 0, last = 0;
    // Rebuilds each number from offsets 6 and 10, shifting the highest byte in first.
    for (int i = 3; i >= 0; --i) {
      first = (first << 8) | static_cast<unsigned char>(r[6 + i]);
      last = (last << 8) | static_cast<unsigned char>(r[10 + i]);
    }
    EXPECT_EQ(static_cast<std::int32_t>(first), l.first);
    EXPECT_EQ(static_cast<std::int32_t>(last), l.last);
    const std::uint16_t crc = crc16_modbus(r.data() + 5, 9);
    EXPECT_EQ(static_cast<unsigned char>(r[14]), crc & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(r[15]), crc >> 8);
  }
}

TEST(RetrievalPacket, ContinueRequestBytes) {
  EXPECT_EQ(continue_request(), bytes({0x07, 0x07, 0x21, 0x02, 0x00, 0x02, 0x00, 0x00, 0xD0}));
}

// Flags and document are filled only once the 10-byte header is whole: a 9-byte cut gives zero for
// both, while a payload cut gives them. A length above max_reply_payload is oversized even when
// the bytes run out, as 0xFFFF with two bytes shows.
TEST(RetrievalPacket, ParsesReplies) {
  const std::string payload = text::base64_encode("<DAT/>");
  const std::string good = reply(0x02, 42, payload);
  struct Case {
    const char* name;
    std::string bytes;
    packet_state state;
    std::uint8_t flags;
    std::int32_t document;
  } cases[] = {
      {"empty", "", packet_state::empty, 0, 0},
      {"foreign one byte", bytes({0x15}), packet_state::foreign, 0, 0},
      {"foreign mark", bytes({0x07, 0x08, 0x02, 0, 1, 0, 0, 0, 0, 0, 0xFF, 0xFF}), packet_state::foreign, 0, 0},
      {"header cut", good.substr(0, 9), packet_state::cut, 0, 0},
      {"payload cut", good.substr(0, good.size() - 1), packet_state::cut, 0x02, 42},
      {"good", good, packet_state::good, 0x02, 42},
      {"good, bytes after its end ignored", good + "XYZ", packet_state::good, 0x02, 42},
      {"bad crc", reply(0x00, 7, payload, 1), packet_state::bad_crc, 0x00, 7},
      {"negative document", reply(0x01, -3, ""), packet_state::good, 0x01, -3},
      {"largest payload", reply(0x00, 1, std::string(max_reply_payload, 'A')), packet_state::good, 0, 1},
      {"one byte too long", reply(0x00, 1, std::string(max_reply_payload + 1, 'A')), packet_state::oversized, 0, 1},
      {"length past the end", bytes({0x07, 0x07, 0x00, 0, 9, 0, 0, 0, 0xFF, 0xFF, 'Q', 'Q'}),
       packet_state::oversized, 0, 9},
  };
  for (const auto& c : cases) {
    const reply_packet p = parse_reply_packet(c.bytes);
    EXPECT_EQ(p.state, c.state) << c.name;
    EXPECT_EQ(p.flags, c.flags) << c.name;
    EXPECT_EQ(p.document, c.document) << c.name;
    // A good packet's payload has exactly the length in bytes 8 and 9, and every other state
    // leaves the payload empty.
    if (p.state == packet_state::good) {
      EXPECT_EQ(p.payload.size(), static_cast<std::size_t>(
                                      static_cast<unsigned char>(c.bytes[8]) |
                                      (static_cast<unsigned char>(c.bytes[9]) << 8)))
          << c.name;
    } else {
      EXPECT_TRUE(p.payload.empty()) << c.name;
    }
  }
}

// Texts are separated by NUL, each decoded and appended in turn. Empty texts before, between or
// after add nothing.
TEST(RetrievalPacket, DecodesEveryTextOfAPayload) {
  using text::base64_encode;
  struct Case {
    std::string payload;
    std::string decoded;
  } cases[] = {
      {"", ""},
      {base64_encode("<DAT>"), "<DAT>"},
      {base64_encode("<DAT>") + '\0', "<DAT>"},
      {base64_encode("<DAT>") + '\0' + base64_encode("</DAT>"), "<DAT></DAT>"},
      {base64_encode("ab") + '\0' + base64_encode("cd") + '\0', "abcd"},
      {std::string(1, '\0') + base64_encode("x"), "x"},
      {base64_encode("ab") + "\r\n" + base64_encode("cd"), "ab"},  // a line break stops that text
  };
  for (const auto& c : cases) {
    // out starts with text to show that decode_payload appends.
    std::string out = "keep:";
    decode_payload(c.payload, out);
    EXPECT_EQ(out, "keep:" + c.decoded);
  }
}

// A 9-byte header announces 0. Otherwise the size is 10 header bytes plus the length plus 2 CRC
// bytes: 5 gives 17 and 0xFFFF gives 65547.
TEST(RetrievalPacket, AnnouncedSize) {
  EXPECT_EQ(announced_packet_size(bytes({0x07, 0x07, 0, 0, 0, 0, 0, 0, 0})), 0u);
  EXPECT_EQ(announced_packet_size(bytes({0x07, 0x07, 0, 0, 0, 0, 0, 0, 0x05, 0x00})), 17u);
  EXPECT_EQ(announced_packet_size(bytes({0x07, 0x07, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF})), 65547u);
}

}  // namespace
}  // namespace ejscope
