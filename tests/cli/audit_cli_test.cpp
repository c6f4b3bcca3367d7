// ejscope audit as a program: the sample tape, exit statuses, the text
// report and the JSON lines.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "text/cp1251.h"
#include "support/cli_run.h"
#include "unit/render_support.h"

namespace {

using ejscope::testing::run_cli;
using ejscope::testing::temp_folder;

// EJSCOPE_SOURCE_DIR comes from the build, so the sample is found wherever the tests run.
const std::string sample = std::string(EJSCOPE_SOURCE_DIR) + "/samples/tape.xml";

// The document text is wrapped in an XML declaration and an RQ root, then converted to
// windows-1251 so the bytes match the declared encoding.
std::string tape_of(const std::string& documents) {
  return ejscope::text::utf8_to_cp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<RQ V=\"1\">\n" +
                                       documents + "</RQ>\n");
}

// The receipt has one sale line of 1000 and an E total and an M payment both equal to `total`.
// With total 990 the sum and the total differ by 10, which is what the receipt.total rule reports.
// Every receipt has the same timestamp, 15.01.2024 10:00:00.
std::string receipt(int di, int no, int total, const std::string& fn = "3000012345") {
  const std::string sum = std::to_string(total);
  return "<DAT FN=\"" + fn + "\" TN=\"ПН 1\" ZN=\"KV1\" DI=\"" + std::to_string(di) + "\"><C T=\"0\"><P N=\"1\" SM=\"" +
         "1000\" TX=\"1\"/><E N=\"2\" NO=\"" + std::to_string(no) + "\" SM=\"" + sum + "\"/><M N=\"3\" SM=\"" + sum +
         "\"/></C><TS>20240115100000</TS></DAT><MAC DI=\"1\" NT=\"1\">x</MAC>\n";
}

// getline drops the newlines and adds no empty last line, so an empty text gives an empty vector.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A JSON object of strings, integers and nulls, as text; nothing when the
// line is not one (a value of another type counts as not parsed).
std::optional<std::map<std::string, std::string>> parse_flat_object(const std::string& line) {
  // `at` is the shared cursor; string_at and the loop below each advance it past what they read.
  std::size_t at = 0;
  // string_at reads a quoted string starting at the cursor, undoes its escapes and leaves the
  // cursor just past the closing quote.
  const auto string_at = [&]() -> std::optional<std::string> {
    if (at >= line.size() || line[at] != '"') return std::nullopt;
    std::string value;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
      // An unescaped control character is not valid inside a JSON string, so the line counts as
      // not parsed.
      if (static_cast<unsigned char>(line[at]) < 0x20) return std::nullopt;
      if (line[at] != '\\') {
        value += line[at];
        continue;
      }
      if (++at >= line.size()) return std::nullopt;
      const std::map<char, char> escapes = {{'"', '"'}, {'\\', '\\'}, {'/', '/'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'}};
      if (line[at] == 'u' && at + 4 < line.size()) {
        value += static_cast<char>(std::stoi(line.substr(at + 1, 4), nullptr, 16));
        // The cursor stops on the last hex digit; the loop's ++at then moves past it.
        at += 4;
      } else if (escapes.count(line[at])) {
        value += escapes.at(line[at]);
      } else {
        return std::nullopt;
      }
    }
    // A string that reaches the end of the line without its closing quote fails.
    if (at >= line.size()) return std::nullopt;
    ++at;
    return value;
  };
  std::map<std::string, std::string> object;
  // The first character must be '{'. A key must follow it, so "{}" is not accepted.
  if (line.empty() || line[at++] != '{') return std::nullopt;
  while (at < line.size()) {
    const std::optional<std::string> key = string_at();
    if (!key || at >= line.size() || line[at++] != ':') return std::nullopt;
    std::optional<std::string> value;
    // A null is stored as the text "null", the same as a string holding null would be.
    if (line.compare(at, 4, "null") == 0) {
      value = "null";
      at += 4;
    } else if (line[at] == '"') {
      value = string_at();
    } else {
      // A number is a run of minus signs and digits. If the run reaches the line's end there is no
      // closing brace, so the line fails. "1.5" stops at the '.', which is then neither ',' nor
      // '}', so the line also fails.
      const std::size_t end = line.find_first_not_of("-0123456789", at);
      if (end == at || end == std::string::npos) return std::nullopt;
      value = line.substr(at, end - at);
      at = end;
    }
    // A repeated key fails, because emplace does not insert the second one.
    if (!value || !object.emplace(*key, *value).second || at >= line.size()) return std::nullopt;
    // The closing brace must be the last character of the line; anything after it fails.
    if (line[at] == '}') return at + 1 == line.size() ? std::optional(object) : std::nullopt;
    if (line[at++] != ',') return std::nullopt;
  }
  return std::nullopt;
}

// The sample adds up under every rule, its receipts with refused sales (CP)
// included; JSON output then has no line at all.
TEST(AuditCli, TheSampleAuditsClean) {
  temp_folder folder;
  // run_cli runs the program with the folder as its working directory.
  const auto result = run_cli(folder, {"audit", sample});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_NE(result.out.find("22 document(s), 0 error(s), 0 warning(s)"), std::string::npos) << result.out;
  const auto json = run_cli(folder, {"audit", sample, "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  // With --json only findings are printed, so a clean audit writes no lines.
  EXPECT_TRUE(lines_of(json.out).empty()) << json.out;
}

TEST(AuditCli, ExitStatusTellsErrorsWarningsAndUnreadableTapes) {
  temp_folder folder;
  // The helper writes the bytes and returns the path, so a case can both create its tape and name
  // it.
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder.file(name), std::ios::binary) << bytes;
    return folder.file(name);
  };
  struct status_case {
    std::vector<std::string> args;
    int status;
    std::string output_part;
  };
  // The cases run in order; the --to and --since cases reuse total.xml, written by the case before
  // them.
  const std::vector<status_case> cases = {
      {{"audit", write("clean.xml", tape_of(receipt(1, 1, 1000) + receipt(2, 2, 1000)))}, 0,
       "receipt.total: 0 finding(s), 2 checked, 0 not checked"},
      {{"audit", write("gap.xml", tape_of(receipt(1, 1, 1000) + receipt(2, 5, 1000)))}, 0,
       "  warning numbering.receipt-gap: expected receipt 2, found receipt 5; receipt numbers absent from the tape: "
       "2–4"},
      {{"audit", write("total.xml", tape_of(receipt(1, 1, 1000) + receipt(2, 2, 990)))}, 4,
       "DI 2, sale 2, 15.01.2024 10:00:00\n  error receipt.total: expected 10.00 (1000), found 9.90 (990)"},
      {{"audit", folder.file("total.xml"), "--to", "1"}, 0, "1 document(s), 0 error(s), 0 warning(s)"},
      {{"audit", folder.file("total.xml"), "--since", "15.01.24 10:01"}, 0, "0 document(s)"},
      {{"audit", write("not_xml.xml", "<RQ V=\"1\"><DAT>")}, 1, ""},
      {{"audit", write("bad_number.xml", tape_of(receipt(1, 1, 1000) + "<DAT DI=\"x\"/>"))}, 1, ""},
      {{"audit", folder.file("missing.xml")}, 1, ""},
  };
  for (const auto& c : cases) {
    const auto result = run_cli(folder, c.args);
    EXPECT_EQ(result.status, c.status) << c.args[1] << "\n" << result.out << result.err;
    // An empty output_part is found in any output, so the status-1 cases check only the lines
    // below.
    EXPECT_NE(result.out.find(c.output_part), std::string::npos) << result.out;
    // An unreadable tape prints nothing on standard output and names its path on standard error.
    if (c.status == 1) {
      EXPECT_EQ(result.out, "");
      EXPECT_NE(result.err.find(c.args[1]), std::string::npos) << result.err;
    }
  }
}

// The second receipt's FN holds an entity, a backslash and non-ASCII letters. Its two findings, a
// header warning and a total error, must each parse as a flat object with the same eight keys and
// with the texts round-tripped.
TEST(AuditCli, JsonLinesCarryEveryKeyAndEscapeTheTapesTexts) {
  temp_folder folder;
  std::ofstream(folder.file("header.xml"), std::ios::binary)
      << tape_of(receipt(1, 1, 1000) + receipt(2, 2, 990, "30&quot;\\ЖК"));
  const auto result = run_cli(folder, {"audit", folder.file("header.xml"), "--json"});
  // The total error makes the status 4, even though the first finding is only a warning.
  EXPECT_EQ(result.status, 4);
  const std::vector<std::string> lines = lines_of(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  for (const std::string& line : lines) {
    const auto object = parse_flat_object(line);
    ASSERT_TRUE(object) << line;
    std::set<std::string> keys;
    for (const auto& [key, value] : *object) keys.insert(key);
    EXPECT_EQ(keys, (std::set<std::string>{"rule", "severity", "di", "kind", "number", "expected", "found", "message"}));
  }
  const auto header = parse_flat_object(lines[0]);
  EXPECT_EQ(header->at("rule"), "header.constant");
  EXPECT_EQ(header->at("severity"), "warning");
  // The parser has undone the JSON escapes, so the value must read FN 30"\ЖК, with the quote and
  // the backslash back as plain characters.
  EXPECT_EQ(header->at("found"), "FN 30\"\\ЖК");
  const auto total = parse_flat_object(lines[1]);
  EXPECT_EQ(total->at("rule"), "receipt.total");
  EXPECT_EQ(total->at("di"), "2");
  EXPECT_EQ(total->at("number"), "2");
  EXPECT_EQ(total->at("expected"), "10.00 (1000)");
}

}  // namespace
