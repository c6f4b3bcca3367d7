// The rendering laid out while the tape is walked against the walk into a
// store, the sort and the rendering pass: the same bytes, failures and error
// log for every tape whose documents rise in `DI`, in every type and range;
// any other tape is left to the store's road, which render_tape then takes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "generated_tape.h"
#include "render/render_error.h"
#include "render/streamed_tape.h"
#include "render/tape_rendering.h"
#include "support/temp_folder.h"
#include "tape/number_map.h"
#include "tape/tape_walker.h"
#include "walk_fixture.h"

namespace ejscope {
namespace {

using testing::file_bytes;
using testing::generated_tape;
using testing::temp_folder;

// The outcome of one road, compared with the defaulted ==: the count of failed documents, the
// saved display, and the error log.
struct rendering {
  int failed = 0;
  std::string bytes;      // the saved display
  std::string error_log;  // empty when none was written
  friend bool operator==(const rendering&, const rendering&) = default;
};

// Lets gtest print a mismatch; only the byte count is shown, not the display itself.
std::ostream& operator<<(std::ostream& out, const rendering& r) {
  return out << r.failed << " failed, " << r.bytes.size() << " bytes, log \"" << r.error_log << "\"";
}

// Keeps the blocks a rendering hands over; a discard forgets them.
class recording_drain final : public display_drain {
 public:
  // The block is appended and the display cleared, so rendering can keep filling the same display.
  // The caller adds what remains in it at the end.
  void take(display_lines& display) override {
    bytes += display.saved_bytes();
    ++blocks;
    display.clear();
  }
  // Everything taken so far is forgotten. The discards count lets tests check that exactly one
  // happened.
  void discard() override {
    bytes.clear();
    ++discards;
  }
  std::string bytes;
  int blocks = 0, discards = 0;
};

class streamed_rendering_test : public ::testing::Test {
 protected:
  // Every setting the two roads share: the type, a two-line header, and an error log path inside
  // the test's temporary folder.
  render_settings settings_for(int type) const {
    render_settings settings;
    settings.document_type = type;
    settings.header.lines = {"Header one", "Header two"};
    settings.header.last = 1;
    settings.error_log_path = folder_.file("error.log").string();
    return settings;
  }
  std::string take_log() const {
    // A missing log reads as empty. Removing it keeps one rendering's log out of the next
    // comparison.
    const std::string log = std::filesystem::exists(folder_.file("error.log")) ? file_bytes(folder_.file("error.log")) : "";
    std::filesystem::remove(folder_.file("error.log"));
    return log;
  }
  // The store's road: the whole tape walked, sorted, then rendered.
  rendering through_store(const std::string& tape, const render_settings& settings, const std::string& first,
                          const std::string& last, bool sort = true) const {
    document_store store;
    tape_walker walk;
    walk_tape(walk, store, tape);
    if (sort) sort_documents(store);
    // Fresh number maps for each call, so no Z-report numbers carry over between renderings.
    number_map z_doc_map, fetched_z;
    display_lines display;
    rendering r;
    r.failed = render_documents(store, settings, first, last, z_doc_map, fetched_z, display);
    r.bytes = display.saved_bytes();
    r.error_log = take_log();
    return r;
  }
  std::optional<rendering> streamed(const std::string& tape, const render_settings& settings,
                                    const std::string& first, const std::string& last,
                                    recording_drain* drain = nullptr) const {
    display_lines display;
    const std::optional<int> failed = render_tape_in_order(tape, settings, first, last, display, drain);
    // No value means render_tape_in_order declined the tape and left it to the store's road.
    if (!failed) return std::nullopt;
    rendering r;
    r.failed = *failed;
    // The drained blocks come first, then the tail still in the display; together they must equal
    // the store's single display.
    r.bytes = (drain != nullptr ? drain->bytes : "") + std::string(display.saved_bytes());
    r.error_log = take_log();
    return r;
  }

  temp_folder folder_;
};

// A tape of documents; each is "DI:kind:number", a receipt ("C") or a Z-report ("Z").
std::string tape_of(const std::vector<std::string>& documents) {
  std::string body;
  for (const std::string& d : documents) {
    // The DI is the text before the first colon and the number the text after the last one, so a
    // DI such as "1.2" passes through unparsed.
    const std::string di = d.substr(0, d.find(':'));
    const char kind = d[d.find(':') + 1];
    const std::string no = d.substr(d.rfind(':') + 1);
    body += "<DAT FN=\"300\" DI=\"" + di + "\">";
    // A Z-report carries one NC element. A receipt carries one item and an end record whose NO is
    // the given number.
    body += kind == 'Z' ? "<Z NO=\"" + no + "\"><NC NI=\"1\" NO=\"0\"/></Z>"
                        : "<C T=\"0\"><P N=\"1\" NM=\"x\" SM=\"100\" TX=\"1\"/><E N=\"2\" NO=\"" + no + "\" SM=\"100\"/></C>";
    body += "</DAT><MAC DI=\"" + di + "\"/>";
  }
  return testing::tape(body);
}

TEST_F(streamed_rendering_test, GivesTheStoresLinesForEveryTypeAndRange) {
  std::vector<std::pair<std::string, std::string>> tapes = {
      {"samples/tape.xml", file_bytes(std::string(EJSCOPE_SOURCE_DIR) + "/samples/tape.xml")},
      {"plain tape of 500", generated_tape(500)},
      // Gaps and the other kind where the range's ends fall.
      {"sparse", tape_of({"1:Z:7", "2:C:3", "3:C:5", "5:Z:8", "6:C:9", "8:C:9", "9:Z:10", "12:C:12"})},
      {"Z-reports only", tape_of({"1:Z:1", "2:Z:2", "3:Z:3"})},
  };
  // Three seeded varied tapes of 300 documents join the fixed ones.
  for (unsigned seed : {1u, 2u, 3u}) tapes.emplace_back("varied, seed " + std::to_string(seed), generated_tape(300, {seed, true}));
  const std::vector<std::pair<std::string, std::string>> ranges = {
      {"1", "99999999"}, {"-2147483648", "2147483647"}, {"0", "0"}, {"3", "3"}, {"4", "9"}, {"5", "2"},
      {"6", "7"},        {"13", "400"},                 {"200", "260"}, {"9", "9"}, {"100000", "100001"}};
  for (const auto& [name, tape] : tapes) {
    for (int type : {document_types::z_report, document_types::receipt, document_types::check_and_z,
                     document_types::cash_in_out}) {
      for (const auto& [first, last] : ranges) {
        SCOPED_TRACE(name + ", type " + std::to_string(type) + ", " + first + ".." + last);
        const render_settings settings = settings_for(type);
        // Each of the four types is run with each range on each tape: the store's road fixes the
        // expected result and the in-order road must match it exactly.
        const rendering expected = through_store(tape, settings, first, last);
        EXPECT_EQ(streamed(tape, settings, first, last), expected);
      }
    }
  }
}

TEST_F(streamed_rendering_test, HandsLongDisplaysOverInBlocks) {
  // 6000 documents make a display long enough to be handed over more than twice. The in-order road
  // never needs to discard it.
  const std::string tape = generated_tape(6000);
  const render_settings settings = settings_for(document_types::check_and_z);
  recording_drain drain;
  const rendering expected = through_store(tape, settings, "1", "99999999");
  EXPECT_EQ(streamed(tape, settings, "1", "99999999", &drain), expected);
  EXPECT_GT(drain.blocks, 2);
  EXPECT_EQ(drain.discards, 0);
}

// A drain whose file is gone: its failure stops the walk and reaches the caller.
class failing_drain final : public display_drain {
 public:
  // Every handover throws, so the first block handed over ends the walk.
  void take(display_lines&) override { throw std::runtime_error("disk full"); }
  void discard() override {}
};

TEST_F(streamed_rendering_test, AFailingDrainStopsTheWalkAndIsReported) {
  const std::string tape = generated_tape(20000);
  failing_drain drain;
  display_lines display;
  try {
    render_tape_in_order(tape, settings_for(document_types::check_and_z), "1", "99999999", display, &drain);
    ADD_FAILURE() << "rendered";
  } catch (const std::runtime_error& error) {
    // The drain's own exception arrives unchanged rather than wrapped.
    EXPECT_EQ(std::string(error.what()), "disk full");
  }
}

TEST_F(streamed_rendering_test, FailingDocumentsAreCountedAndTheLastOneLogged) {
  // The empty TX fails this receipt, as in the receipt tests. DI 2 comes after the good DI 1, so
  // the tape still rises in order.
  const std::string bad_tax = R"(<DAT FN="300" DI="2"><C T="0"><P N="1" NM="x" SM="100" TX=""/><E N="2" NO="2" SM="100"/></C></DAT><MAC DI="2"/>)";
  const std::string good = tape_of({"1:C:1"});
  // The bad document is spliced in before the closing root tag that testing::tape writes.
  const std::string tape = good.substr(0, good.find("</RQ>")) + bad_tax + "</RQ>";
  const render_settings settings = settings_for(document_types::receipt);
  const rendering expected = through_store(tape, settings, "1", "2");
  // The store's road must itself count one failure and write a log, or the comparison below would
  // prove nothing.
  ASSERT_EQ(expected.failed, 1);
  ASSERT_FALSE(expected.error_log.empty());
  EXPECT_EQ(streamed(tape, settings, "1", "2"), expected);
}

TEST_F(streamed_rendering_test, LeavesToTheStoreWhatItCannotLayOutInOrder) {
  const render_settings settings = settings_for(document_types::check_and_z);
  struct road_case {
    const char* what;
    std::string tape;
    std::string first = "1", last = "99";
  } cases[] = {
      {"two documents swapped", tape_of({"1:C:1", "3:C:3", "2:C:2", "4:Z:1"})},
      {"the last document older than all", tape_of({"5:C:1", "6:C:2", "7:C:3", "1:C:4"})},
      {"two documents with one DI", tape_of({"1:C:1", "2:C:2", "2:C:3"})},
      {"DI equal once truncated", tape_of({"1.2:C:1", "1.7:C:2"})},
      {"an empty slot after a positive DI", testing::tape(R"(<DAT DI="4"/><MAC/><MAC/><DAT DI="9"/><MAC/>)")},
      {"markup the outline does not follow",
       "<!DOCTYPE RQ [<!ENTITY e \"x\">]>" + tape_of({"1:C:1", "2:C:2"}).substr(tape_of({}).find("<RQ"))},
      {"a number text that is not an integer", tape_of({"1:C:1"}), "1x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recording_drain drain;
    EXPECT_EQ(streamed(c.tape, settings, c.first, c.last, &drain), std::nullopt);
    // Clears any log written before the tape was declined, so it cannot leak into the second loop.
    take_log();
  }
  // render_tape then takes the store's road, the lines handed over before
  // the fault discarded.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With "1x", render_tape raises render_error instead of rendering, as the last test shows.
    if (std::string(c.first) == "1x") continue;
    recording_drain drain;
    display_lines display;
    // Lines already handed to the drain before the fault are discarded once, and the store's road
    // then renders everything again.
    const int failed = render_tape(c.tape, settings, c.first, c.last, display, true, &drain);
    const rendering expected = through_store(c.tape, settings, c.first, c.last);
    EXPECT_EQ(failed, expected.failed);
    EXPECT_EQ(drain.bytes + std::string(display.saved_bytes()), expected.bytes);
    EXPECT_EQ(drain.discards, 1);
  }
}

TEST_F(streamed_rendering_test, ATapeThatCannotBeWalkedFailsAsOnTheStoresRoad) {
  const std::string good = generated_tape(3000);
  // The break is placed at a MAC in the last quarter, so many blocks have been handed over before
  // the walk fails.
  const std::size_t late = good.find("<MAC DI=", good.size() * 3 / 4);
  const std::string cases[] = {
      good.substr(0, late) + "<DAT><C></DAT>" + good.substr(late),  // lines were handed over before it
      good.substr(0, late) + "<DAT DI=\"x\"/>" + good.substr(late),
      good + "trailing text",
      "<RQ V=\"x\">" + good.substr(good.find("<RQ V=\"1\">") + 10),  // the root's value, read last
  };
  const render_settings settings = settings_for(document_types::check_and_z);
  for (const std::string& tape : cases) {
    std::string expected;
    try {
      // The store's road gives the expected walk_error message.
      through_store(tape, settings, "1", "99999999");
      ADD_FAILURE() << "the store's road walked it";
    } catch (const walk_error& error) {
      expected = error.what();
    }
    recording_drain drain;
    display_lines display;
    try {
      render_tape(tape, settings, "1", "99999999", display, true, &drain);
      ADD_FAILURE() << "rendered";
    } catch (const walk_error& error) {
      EXPECT_EQ(std::string(error.what()), expected);
    }
    // Whatever had been handed over was discarded, and nothing was left in the display.
    EXPECT_TRUE(drain.bytes.empty());
    EXPECT_TRUE(display.empty());
  }
  // A number text that is not an integer fails after the walk, as before.
  display_lines display;
  // On a tape that walks, the bad number text fails after the walk with render_error. On the
  // broken tape the walk error comes first.
  EXPECT_THROW(render_tape(tape_of({"1:C:1"}), settings, "one", "2", display), render_error);
  EXPECT_THROW(render_tape(cases[0], settings, "one", "2", display), walk_error);
}

TEST_F(streamed_rendering_test, AnEmptyTapeGivesTheNoDataLine) {
  // An empty body, and a DAT with no MAC, both yield no documents. The in-order road must still
  // accept the tape and write only the no-data line with CRLF.
  for (const std::string& tape : {testing::tape(""), testing::tape("<DAT DI=\"1\"/>")}) {
    const render_settings settings = settings_for(document_types::receipt);
    const auto r = streamed(tape, settings, "1", "2");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, through_store(tape, settings, "1", "2"));
    EXPECT_EQ(r->bytes, no_data_line() + "\r\n");
  }
}

}  // namespace
}  // namespace ejscope
