// The walk of a text document by document against the walk of the whole
// text's DOM: the same rendering of every tape in every document type, and
// the same failure for a text that is not well-formed, wherever its fault.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "render/display_file.h"
#include "render/render_pass.h"
#include "render_support.h"
#include "tape/tape_walker.h"
#include "generated_tape.h"
#include "walk_fixture.h"
#include "support/temp_folder.h"

namespace ejscope {
namespace {

using testing::file_bytes;
using testing::temp_folder;
using testing::generated_tape;
using testing::tape_shape;

enum class walk_kind { whole_dom, by_document };

// The store after the walk of `text` (and the sort, as a request by numbers
// does): through the DOM of the whole text, or document by document.
std::unique_ptr<document_store> walked_store(const std::string& text, walk_kind kind) {
  auto store = std::make_unique<document_store>();
  tape_walker walk;
  if (kind == walk_kind::whole_dom) {
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8))
      ADD_FAILURE() << "the oracle's DOM could not be built";
    walk_tape(walk, *store, document);
  } else {
    walk_tape(walk, *store, text);
  }
  sort_documents(*store);
  return store;
}

// Every document of the store rendered in the type, in the save format.
std::string rendered(const document_store& store, int type, const temp_folder& folder) {
  render_settings settings;
  settings.document_type = type;
  settings.header.lines = {render_testing::w("ТОВ \"Кошик\""), render_testing::w("м. Київ")};
  settings.header.last = 1;
  settings.error_log_path = folder.file("error.log").string();
  number_map z_doc_map, fetched_z;
  display_lines display;
  const int failed = render_documents(store, settings, "1", "99999999", z_doc_map, fetched_z, display);
  save_display(display, folder.file("out.txt"));
  return std::to_string(failed) + " failed\n" + file_bytes(folder.file("out.txt"));
}

void expect_same_rendering(const std::string& text, const std::string& name) {
  temp_folder folder;
  const auto whole = walked_store(text, walk_kind::whole_dom);
  const auto split = walked_store(text, walk_kind::by_document);
  EXPECT_EQ(split->doc_index, whole->doc_index) << name;
  EXPECT_GT(whole->doc_index, 0) << name;
  for (int type : {document_types::z_report, document_types::receipt, document_types::check_and_z,
                   document_types::cash_in_out}) {
    EXPECT_EQ(rendered(*split, type, folder), rendered(*whole, type, folder)) << name << ", type " << type;
  }
}

TEST(TapeWalkByDocument, RendersAsTheWholeDomWalk) {
  expect_same_rendering(file_bytes(std::string(EJSCOPE_SOURCE_DIR) + "/samples/tape.xml"), "samples/tape.xml");
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    expect_same_rendering(generated_tape(300, {seed, true}), "varied tape, seed " + std::to_string(seed));
  }
  expect_same_rendering(generated_tape(500), "plain tape of 500 documents");
}

// Takes every completed document out of the store, as the rendering does.
class taking_listener final : public walk_listener {
 public:
  void documents_completed(document_store& store) override {
    for (auto it = store.documents.begin(); it != store.documents.end() && it->first < store.doc_index; ++it)
      taken.emplace_back(it->first, it->second.DI);
    store.documents.erase_before(store.doc_index);
  }
  std::vector<std::pair<int, float>> taken;  // (slot, DI)
};

TEST(TapeWalkByDocument, AListenerTakesEachDocumentAsItCompletes) {
  const std::string text = generated_tape(2000, {11, true});
  const auto whole = walked_store(text, walk_kind::by_document);
  taking_listener listener;
  document_store store;
  tape_walker walk;
  walk_tape(walk, store, text, &listener);
  std::vector<std::pair<int, float>> expected;
  for (const auto& [slot, d] : whole->documents)
    if (slot < whole->doc_index) expected.emplace_back(slot, d.DI);
  EXPECT_EQ(listener.taken, expected);
  EXPECT_EQ(store.doc_index, whole->doc_index);
  EXPECT_EQ(store.V, whole->V);  // the root's attribute, filed last

  // A fault anywhere fails the walk, wherever the listener stands.
  const std::size_t late = text.find("<MAC DI=", text.size() * 3 / 4);
  for (const std::string& bad : {text.substr(0, late) + "<DAT><C></DAT>" + text.substr(late),
                                 text + "<RQ/>", text + "trailing text",
                                 "<RQ V=\"x\">" + text.substr(text.find("<RQ V=\"1\">") + 10)}) {
    taking_listener other;
    document_store fresh;
    EXPECT_THROW(walk_tape(walk, fresh, bad, &other), walk_error);
  }
}

// The failure of the text parsed whole: the parser's verdict, or else the
// reason given.
std::string whole_text_failure(const std::string& text, int slot, const std::string& otherwise) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  const std::string head = "document slot " + std::to_string(slot) + ": XML text rejected: ";
  if (!parsed) return head + parsed.description() + " at byte " + std::to_string(parsed.offset);
  return head + otherwise;
}

TEST(TapeWalkByDocument, ATextNotWellFormedFailsAsAWholeAndChangesNothing) {
  const std::string good = generated_tape(120, {7, true});
  // Before a `MAC` in the middle: between two top-level elements.
  const std::size_t middle = good.find("<MAC DI=", good.size() / 2);
  const std::size_t root_end = good.rfind("</RQ>");
  ASSERT_NE(middle, std::string::npos);
  const std::string several = "more than one top-level element";
  const std::string stray = "text outside the root element at byte ";
  struct fault_case {
    const char* what;
    std::string text;
    std::string otherwise;  // the message when the parser takes the text
  } cases[] = {
      {"an end tag that does not match", good.substr(0, middle) + "<DAT DI=\"1\"><C></DAT>" + good.substr(middle), ""},
      {"an attribute without quotes", good.substr(0, middle) + "<DAT DI=1/>" + good.substr(middle), ""},
      {"a document that does not end", good.substr(0, middle) + "<DAT><C>" + good.substr(middle), ""},
      {"a name that is not one", good.substr(0, middle) + "<DAT><1C/></DAT>" + good.substr(middle), ""},
      {"a stray end tag between documents", good.substr(0, middle) + "</C>" + good.substr(middle), ""},
      {"a bad value early, a bad document late",
       good.substr(0, good.find("<MAC DI=")) + "<DAT DI=\"x\"/>" +
           good.substr(good.find("<MAC DI="), middle - good.find("<MAC DI=")) + "<DAT><C></DAT>" +
           good.substr(middle),
       ""},
      {"a second root", good + "<RQ V=\"1\"></RQ>", several},
      {"an element before the root", "<RQ/>" + good, several},
      {"no end of the root", good.substr(0, root_end), ""},
      {"text after the root", good + "trailing text", stray + std::to_string(good.size())},
      {"text before the root", "lead " + good, stray + "0"},
      {"a bad value early, text after the root",
       good.substr(0, good.find("<MAC DI=")) + "<DAT DI=\"x\"/>" + good.substr(good.find("<MAC DI=")) + "x",
       stray + std::to_string(good.size() + 13)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tape_walker walk;
    document_store store;
    walk_tape(walk, store, testing::tape(R"(<DAT DI="900"><C><P N="1" NM="a"/></C></DAT><MAC DI="900"/>)"));
    try {
      walk_tape(walk, store, c.text);
      ADD_FAILURE() << "walked";
    } catch (const walk_error& e) {
      EXPECT_EQ(std::string(e.what()), whole_text_failure(c.text, 1, c.otherwise));
    }
    // Nothing of the text stays: the store holds the earlier document alone.
    EXPECT_EQ(store.doc_index, 1);
    EXPECT_EQ(store.documents.size(), 1u);
    EXPECT_EQ(store.macs.size(), 1u);
    EXPECT_EQ(store.documents.at(0).DI, 900);
    EXPECT_EQ(store.receipt_no_max, 0);
  }
}

}  // namespace
}  // namespace ejscope
