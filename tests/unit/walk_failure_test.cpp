/*
 * Tests how the tape walker fails and what it ignores, using the fixture's tape, walked and
 * walk_failure helpers. A failure is a walk_error whose text names the document slot, element,
 * attribute and raw value, and text that does not parse is reported under slot 0. Anything filed
 * before the failure stays in the store. Elements, comments, processing instructions and
 * attributes the walker does not know are skipped without error, while the children of unknown
 * elements are still walked.
 */
#include <gtest/gtest.h>

#include "tape/tape_walker.h"
#include "walk_fixture.h"

using namespace ejscope;
using ejscope::testing::tape;
using ejscope::testing::walk_failure;
using ejscope::testing::walked;

// Whole-number attributes such as NS and CN and number attributes such as SM, DI and T fail with
// different reasons. "12,5" shows that a comma is not taken as a decimal point, and "1e99" shows
// that a value past the float range is refused.
TEST(TapeWalkFailure, MessagesNameSlotElementAttributeAndValue) {
  struct Case {
    const char* documents;
    const char* message;
  } cases[] = {
      {R"(<DAT/><MAC/><DAT><C><E N="1" NS="abc"/></C></DAT>)",
       R"(document slot 1, element E, attribute NS, value "abc": not a 32-bit whole number)"},
      {R"(<DAT><C><E NS=""/></C></DAT>)",
       R"(document slot 0, element E, attribute NS, value "": empty whole number)"},
      {R"(<DAT><C><P N="1" SM=""/></C></DAT>)",
       R"(document slot 0, element P, attribute SM, value "": empty number)"},
      {R"(<DAT DI="12,5"/>)",
       R"(document slot 0, element DAT, attribute DI, value "12,5": not a number within the 32-bit float range)"},
      {R"(<DAT><Z><M T="x"/></Z></DAT>)",
       R"(document slot 0, element M, attribute T, value "x": not a number within the 32-bit float range)"},
      {R"(<DAT><C CN=""/></DAT>)",
       R"(document slot 0, element C, attribute CN, value "": empty whole number)"},
      {R"(<DAT/><MAC DI="1e99"/>)",
       R"(document slot 1, element MAC, attribute DI, value "1e99": not a number within the 32-bit float range)"},
  };
  for (const auto& c : cases) EXPECT_EQ(walk_failure(tape(c.documents)), c.message) << c.documents;
}

// The 100-character value is shown as its first 64 characters followed by "...": x, then "?" for
// the control byte at index 1, then 62 sevens.
TEST(TapeWalkFailure, LongAndControlValuesAreShownShort) {
  std::string value(100, '7');
  value[0] = 'x';
  value[1] = '\x01';
  std::string message = walk_failure(tape("<DAT DI=\"" + value + "\"/>"));
  EXPECT_NE(message.find("value \"x?" + std::string(62, '7') + "...\""), std::string::npos) << message;
}

// These are passed raw, not through tape, so they reach the XML layer. Empty text, unclosed or
// mismatched tags, plain words, two top-level elements and a bare declaration all fail in slot 0.
TEST(TapeWalkFailure, RejectedXmlIsAWalkError) {
  for (const char* text : {"", "<RQ>", "<RQ><DAT></RQ>", "not xml", "<RQ V='1'/><RQ/>",
                           "<RQ/><DAT/>", "<?xml version='1.0'?>"}) {
    std::string message = walk_failure(text);
    EXPECT_EQ(message.rfind("document slot 0: XML text rejected: ", 0), 0u) << text << " -> " << message;
  }
}

// NO="5" is applied before NS="?" fails on the same element. Attributes are therefore handled in
// order, and receipt_no_max already holds 5 when the throw comes.
TEST(TapeWalkFailure, WhatWasFiledStays) {
  tape_walker walk;
  document_store store;
  EXPECT_THROW(walk_tape(walk, store, tape(R"(<DAT FN="7"><C><P N="1" NM="a"/><E NO="5" NS="?"/></C></DAT>)")),
               walk_error);
  EXPECT_EQ(store.documents[0].FN, "7");
  EXPECT_EQ(store.documents[0].receipts[0].p_lines[0].NM, "a");
  EXPECT_EQ(store.receipt_no_max, 5);
}

// Names outside the dictionary, comments and processing instructions are
// invisible: they close nothing, keep `current`, store nothing, and the
// children of an unknown element are still walked.
TEST(TapeWalkUnknowns, UnknownElementsAreInvisible) {
  struct Case {
    const char* receipt;
  } cases[] = {
      {R"(<P N="1" SM="5"/><X V="not a number" N="9"/><P N="2" SM="6"/>)"},
      {R"(<P N="1" SM="5"/><!-- a comment --><P N="2" SM="6"/>)"},
      {R"(<P N="1" SM="5"/><?pi data?><P N="2" SM="6"/>)"},
      {R"(<P N="1" SM="5"/><p N="7"/><P N="2" SM="6"/>)"},
      {R"(<WRAP><P N="1" SM="5"/><NEW A="b"><P N="2" SM="6"/></NEW></WRAP>)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.receipt);
    document_store store = walked(tape(std::string("<DAT><C>") + c.receipt + "<E N=\"3\"/></C><TS>1</TS></DAT><MAC/>"));
    receipt& r = store.documents[0].receipts[0];
    EXPECT_EQ(r.p_count, 2);
    EXPECT_EQ(r.p_lines[0].SM, 5);
    EXPECT_EQ(r.p_lines[1].SM, 6);
    EXPECT_EQ(r.p_lines[0].N, 1);
    EXPECT_EQ(r.e_count, 1);
    EXPECT_EQ(r.line_no, 4);
    EXPECT_EQ(store.V, 1);
  }
}

// Known attributes beside unknown ones are still filed, and FN stays empty because the tape has
// none.
TEST(TapeWalkUnknowns, UnknownAttributesAreIgnored) {
  document_store store = walked(tape(R"(<DAT XX="y" DI="4"><C><P N="1" PAYSYS="Visa" SM="5"/>)"
                         R"(<E N="2" NO="3" EXTRA="z"/><TX X="q" TX="1"/></C><TS>1</TS></DAT><MAC/>)"));
  document& d = store.documents[0];
  EXPECT_EQ(d.FN, "");
  EXPECT_EQ(d.DI, 4);
  receipt& c = d.receipts[0];
  EXPECT_EQ(c.p_lines[0].N, 1);
  EXPECT_EQ(c.end.N, 2);
  EXPECT_EQ(c.end.tx_lines[0].TX, "1");
}

// TXS is counted in txs_count even though it carries no known attribute, while has_txs is set only
// by a known one. IO with its known SMT does set has_io.
TEST(TapeWalkUnknowns, UnknownAttributeDoesNotSetPresenceFlags) {
  document_store store = walked(tape(R"(<DAT><Z NO="1"><TXS UNKNOWN="1"/><IO SMT="2"/></Z><TS>1</TS></DAT><MAC/>)"));
  z_report& z = store.documents[0].z_reports[0];
  EXPECT_FALSE(z.has_txs);
  EXPECT_EQ(z.txs_count, 1);
  EXPECT_TRUE(z.has_io);
}
