/*
 * Checks that sort_documents reorders the held documents by ascending DI, moving each document
 * whole, and that a MAC closes a document's open element. The held documents are the slots below
 * doc_index, each closed by its MAC. The macs map keeps its tape order through the sort. Each test
 * walks a tape with walked or walk_tape and then reads the store's slots. The sort runs only when
 * called, so a later walk appends unsorted documents until the next call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tape/tape_walker.h"
#include "walk_fixture.h"

using namespace ejscope;
using ejscope::testing::tape;
using ejscope::testing::walked;

namespace {

// Reads the DI of slots 0 to doc_index − 1 only, the held documents; with doc_index 0, as for the
// empty tape, the vector stays empty.
std::vector<float> keys(document_store& store) {
  std::vector<float> out;
  for (int k = 0; k < store.doc_index; ++k) out.push_back(store.documents[k].DI);
  return out;
}

}  // namespace

TEST(DocumentSort, OrdersHeldSlotsByDi) {
  struct Case {
    const char* documents;
    std::vector<float> sorted;
  } cases[] = {
      {R"(<DAT DI="30"/><MAC/><DAT DI="10"/><MAC/><DAT DI="20"/><MAC/>)", {10, 20, 30}},
      {R"(<DAT DI="2"/><MAC/>)", {2}},
      {"", {}},
      {R"(<DAT DI="5.5"/><MAC/><DAT DI="-1"/><MAC/><DAT DI="5.25"/><MAC/><DAT DI="0"/><MAC/>)", {-1, 0, 5.25, 5.5}},
  };
  // The fourth case shows DI compared as numbers, fractions and negatives included: -1, 0, 5.25
  // and 5.5 come out in numeric order.
  for (const auto& c : cases) {
    document_store store = walked(tape(c.documents));
    sort_documents(store);
    EXPECT_EQ(keys(store), c.sorted) << c.documents;
  }
}

TEST(DocumentSort, MovesWholeDocumentsAndLeavesMacs) {
  document_store store = walked(tape(R"(<DAT DI="30" FN="c"><C><P N="1" NM="third"/></C><TS>3</TS></DAT><MAC DI="30"/>)"
                         R"(<DAT DI="10" FN="a"><Z NO="7"/><TS>1</TS></DAT><MAC DI="10"/>)"));
  sort_documents(store);
  EXPECT_EQ(store.documents[0].FN, "a");
  EXPECT_FALSE(store.documents[0].is_receipt);
  EXPECT_EQ(store.documents[0].z_reports[0].NO, 7);
  EXPECT_EQ(store.documents[1].receipts[0].p_lines[0].NM, "third");
  // The sort leaves macs untouched: they stay keyed from 1 in tape order, so macs[1] still has DI
  // 30 and macs[2] DI 10.
  EXPECT_EQ(store.macs[1].DI, 30);
  EXPECT_EQ(store.macs[2].DI, 10);
}

TEST(DocumentSort, ASecondRequestSortsEverythingHeld) {
  tape_walker walk;
  document_store store;
  walk_tape(walk, store, tape(R"(<DAT DI="40"/><MAC/><DAT DI="20"/><MAC/>)"));
  sort_documents(store);
  walk_tape(walk, store, tape(R"(<DAT DI="30"/><MAC/><DAT DI="10"/><MAC/>)"));
  // The second walk files its documents at slots 2 and 3, after the held ones, without sorting;
  // only the second call orders all four.
  EXPECT_EQ(keys(store), (std::vector<float>{20, 40, 30, 10}));
  sort_documents(store);
  EXPECT_EQ(keys(store), (std::vector<float>{10, 20, 30, 40}));
}

// A document without its MAC (or a slot made by creating access) is not one
// of the held documents: the sort neither drops it into a held slot nor
// loses a held document to it.
TEST(DocumentSort, TrailingDocumentWithoutMacStaysOut) {
  document_store store = walked(tape(R"(<DAT DI="20" FN="b"/><MAC/><DAT DI="10" FN="a"/><MAC/><DAT DI="1" FN="trailing"><C><P N="1"/></C></DAT>)"));
  EXPECT_EQ(store.doc_index, 2);
  store.documents[5];  // a slot created by a reader's creating access
  sort_documents(store);
  EXPECT_EQ(store.documents[0].FN, "a");
  EXPECT_EQ(store.documents[1].FN, "b");
  // The trailing document stays at slot doc_index, which is 2, and the created slot 5 stays empty;
  // size 4 counts slots 0, 1, 2 and 5.
  EXPECT_EQ(store.documents[2].FN, "trailing");
  EXPECT_EQ(store.documents[5].FN, "");
  EXPECT_EQ(store.documents.size(), 4u);
}

// A MAC closes the element it ends against its own document, so tapes whose
// documents do not end with TS keep their totals and grow no phantom slot.
TEST(MacClosing, DocumentsWithoutTsKeepTheirCounts) {
  struct Case {
    const char* documents;
  } cases[] = {
      {R"(<DAT DI="2"><C><P N="1"/><E N="2" NO="5"/></C></DAT><MAC/><DAT DI="1"><C><P N="1"/><E N="2" NO="6"/></C></DAT><MAC/>)"},
      {R"(<DAT DI="2"><TS>1</TS><C><P N="1"/><E N="2" NO="5"/></C></DAT><MAC/><DAT DI="1"><TS>2</TS><C><P N="1"/><E N="2" NO="6"/></C></DAT><MAC/>)"},
      {R"(<DAT DI="2"><C><P N="1"/><E N="2" NO="5"/></C><TS>1</TS></DAT><MAC/><DAT DI="1"><C><P N="1"/><E N="2" NO="6"/></C><TS>2</TS></DAT><MAC/>)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.documents);
    document_store store = walked(tape(c.documents));
    EXPECT_EQ(store.doc_index, 2);
    EXPECT_EQ(store.documents.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      receipt& r = store.documents[k].receipts[0];
      EXPECT_EQ(r.p_count, 1) << k;
      EXPECT_EQ(r.e_count, 1) << k;
      // line_no 3 is one past the two lines P and E, whether TS is absent, first or last.
      EXPECT_EQ(r.line_no, 3) << k;
    }
    sort_documents(store);
    // DI 1 sorts before DI 2, so the document whose E has NO 6 moves to slot 0.
    EXPECT_EQ(store.documents[0].receipts[0].end.NO, 6);
    EXPECT_EQ(store.documents[1].receipts[0].end.NO, 5);
    EXPECT_EQ(store.documents.size(), 2u);
  }
}

TEST(MacClosing, ZReportTotalsStayWithTheirReport) {
  document_store store = walked(tape(R"(<DAT><Z NO="1"><TXS TX="1"/><NC NI="3"/></Z></DAT><MAC DI="9"/>)"
                         R"(<DAT><Z NO="2"><NC NI="4"/></Z></DAT><MAC/>)"));
  // Each Z keeps its own NC count of 1, and the TXS of the first report does not reach the second;
  // only the first MAC carries a DI, 9, filed at key 1.
  EXPECT_EQ(store.documents[0].z_reports[0].nc_count, 1);
  EXPECT_EQ(store.documents[1].z_reports[0].nc_count, 1);
  EXPECT_EQ(store.documents[1].z_reports[0].txs_count, 0);
  EXPECT_EQ(store.macs[1].DI, 9);
  EXPECT_EQ(store.documents.size(), 2u);
}
