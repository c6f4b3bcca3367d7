// The walk's size limit, and a tape that stays under it but is hostile in
// shape: a million attributes on one element (ten million, 50 MB of text,
// walk the same way in about 0.5 GiB and five seconds of an unoptimised
// build, too long for the unit tests).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tape/tape_walker.h"
#include "walk_fixture.h"

namespace ejscope {
namespace {

using testing::walked;

TEST(TapeLimits, TextsBeyondTheLimitAreRefusedBeforeTheyAreParsed) {
  const std::string over(max_tape_bytes + 1, ' ');
  tape_walker walk;
  document_store store;
  try {
    walk_tape(walk, store, over);
    FAIL() << "a text over the limit was walked";
  } catch (const walk_error& e) {
    EXPECT_NE(std::string(e.what()).find(std::to_string(max_tape_bytes)), std::string::npos) << e.what();
  }
  // The assembled lines count their line breaks: two halves and their breaks pass the limit.
  const std::vector<std::string> lines = {std::string(max_tape_bytes / 2, ' '), std::string(max_tape_bytes / 2 - 1, ' ')};
  EXPECT_THROW(walk_tape(walk, store, lines), walk_error);
  EXPECT_EQ(store.doc_index, 0);
}

TEST(TapeLimits, ADocumentBeyondItsLimitIsRefusedUnparsed) {
  // A tape over the size it parses whole, whose second document is one byte too long.
  const std::string first = R"(<DAT DI="1"/><MAC/>)";
  std::string xml = "<RQ V=\"1\">" + first + "<DAT a=\"";
  const std::size_t second_at = xml.size() - 8;
  xml.append(max_element_bytes - 10, 'x');
  xml += "\"/></RQ>";
  ASSERT_GT(xml.size(), max_element_bytes);
  tape_walker walk;
  document_store store;
  try {
    walk_tape(walk, store, xml);
    FAIL() << "a document over the limit was walked";
  } catch (const walk_error& e) {
    EXPECT_EQ(std::string(e.what()), "document slot 0: XML text rejected: a top-level element of " +
                                         std::to_string(max_element_bytes + 1) + " bytes at byte " +
                                         std::to_string(second_at) + ", more than the " +
                                         std::to_string(max_element_bytes) + " one element may hold");
  }
  EXPECT_EQ(store.doc_index, 0);
  EXPECT_TRUE(store.documents.empty());
}

TEST(TapeLimits, AMillionAttributesOnOneElement) {
  constexpr int attributes = 1'000'000;
  std::string xml = "<RQ V=\"1\"><DAT";
  xml.reserve(xml.size() + attributes * 5 + 64);
  for (int i = 0; i < attributes; ++i) xml += " a=\"\"";
  xml += " DI=\"7\"/><MAC/></RQ>";
  ASSERT_LE(xml.size(), max_tape_bytes);
  const document_store store = walked(xml);
  EXPECT_EQ(store.doc_index, 1);
  EXPECT_EQ(store.documents.at(0).DI, 7);
}

}  // namespace
}  // namespace ejscope
