/*
 * Stress tests for the tape walker: extreme nesting depth, very many attributes on one element,
 * thousands of documents followed by sort_documents, and the entry point that walks an already
 * parsed pugixml document. Each checks that the walk finishes and still files the values it knows.
 */
#include <gtest/gtest.h>

#include <string>

#include "tape/tape_walker.h"
#include "walk_fixture.h"

using namespace ejscope;
using ejscope::testing::tape;
using ejscope::testing::walked;

// The walk follows the DOM's links instead of recursing, so depth costs no
// call stack.
TEST(TapeWalkRobustness, DeepNestingDoesNotExhaustTheStack) {
  for (int depth : {10000, 200000}) {
    std::string xml = "<RQ>";
    // Odd levels are P elements and even levels unknown WRAP elements, so depth 10000 holds 5000 P
    // lines. All of them land in the first receipt even though no DAT or C surrounds them.
    for (int i = 0; i < depth; ++i) xml += i % 2 ? "<P N=\"1\">" : "<WRAP>";
    for (int i = depth - 1; i >= 0; --i) xml += i % 2 ? "</P>" : "</WRAP>";
    xml += "<MAC/></RQ>";
    document_store store = walked(xml);
    EXPECT_EQ(store.doc_index, 1);
    EXPECT_EQ(store.documents[0].receipts[0].p_count, depth / 2) << depth;
  }
}

TEST(TapeWalkRobustness, HugeAttributeCounts) {
  std::string attributes;
  // 100000 unknown attributes precede the known DI and SM, which must still be read.
  for (int i = 0; i < 100000; ++i) attributes += " A" + std::to_string(i) + "=\"x\"";
  document_store store = walked(tape("<DAT" + attributes + " DI=\"3\"/><MAC/><DAT><C><P N=\"1\"" + attributes +
                         " SM=\"7\"/></C></DAT><MAC/>"));
  EXPECT_EQ(store.doc_index, 2);
  EXPECT_EQ(store.documents[0].DI, 3);
  EXPECT_EQ(store.documents[1].receipts[0].p_lines[0].SM, 7);
}

TEST(TapeWalkRobustness, ManyDocumentsAndLines) {
  std::string documents;
  // DI falls from 2000 to 1 while NO rises from 1 to 2000, so after sort_documents the document
  // walked last, with NO 2000, comes first.
  for (int i = 0; i < 2000; ++i)
    documents += "<DAT DI=\"" + std::to_string(2000 - i) + "\"><C><P N=\"1\"/><P N=\"2\"/><E N=\"3\" NO=\"" +
                 std::to_string(i + 1) + "\"/></C><TS>1</TS></DAT><MAC/>";
  document_store store = walked(tape(documents));
  EXPECT_EQ(store.doc_index, 2000);
  EXPECT_EQ(store.receipt_no_min, 1);
  EXPECT_EQ(store.receipt_no_max, 2000);
  sort_documents(store);
  EXPECT_EQ(store.documents[0].receipts[0].end.NO, 2000);
  EXPECT_EQ(store.documents[1999].receipts[0].end.NO, 1);
}

TEST(TapeWalkRobustness, DomDocumentEntry) {
  pugi::xml_document document;
  // These flags keep comments and processing instructions in the DOM, so the walk meets the
  // comment node and must skip it, while L keeps its text.
  ASSERT_TRUE(document.load_string(R"(<RQ V="2"><!--c--><DAT DI="1"><C><L N="1">x</L></C></DAT><MAC/></RQ>)",
                                   pugi::parse_default | pugi::parse_comments | pugi::parse_pi));
  tape_walker walk;
  document_store store;
  walk_tape(walk, store, document);
  EXPECT_EQ(store.V, 2);
  EXPECT_EQ(store.documents[0].receipts[0].l_lines[0].text, "x");
  EXPECT_EQ(store.documents[0].receipts[0].l_count, 1);
}
