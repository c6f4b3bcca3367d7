// ejscope render as a program: output forms, exit statuses, failure lines
// and messages, error log placement, and its help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "text/cp1251.h"
#include "support/cli_run.h"
#include "unit/generated_tape.h"
#include "unit/render_support.h"

namespace {

using ejscope::testing::run_cli;
using ejscope::testing::file_bytes;
using ejscope::testing::temp_folder;

// Sample tapes and golden texts are read from the source tree, whose path comes from the build
// through EJSCOPE_SOURCE_DIR.
const std::string source_dir = EJSCOPE_SOURCE_DIR;
const std::string sample = source_dir + "/samples/tape.xml";

// The golden files hold the save format byte for byte: windows-1251 with CRLF line ends.
std::string golden(const std::string& name) { return file_bytes(source_dir + "/tests/golden/" + name); }

// The save format as the terminal gets it: UTF-8 with LF.
std::string as_terminal_text(const std::string& saved) {
  std::string out;
  std::size_t start = 0;
  // Each CRLF-ended piece is converted from windows-1251 to UTF-8 and ended with LF. Bytes after
  // the last CRLF are not copied. For example, "ab\r\ncd\r\n" gives "ab\n" and then "cd\n", and
  // the next find from 8 returns npos.
  for (auto end = saved.find("\r\n"); end != std::string::npos; end = saved.find("\r\n", start)) {
    out += ejscope::text::cp1251_to_utf8(saved.substr(start, end - start)) + "\n";
    start = end + 2;
  }
  return out;
}

// These two lines are the whole standard output when a tape cannot be processed. They are UTF-8
// with LF, as the terminal gets them.
const std::string failure_lines =
    "Непредвиденный сбой в структуре получаемой информации!\nПопробуйте выбрать другой диапазон номеров или дат!\n";

std::string tape_of(const std::string& documents) {
  // The documents are wrapped in a windows-1251 XML declaration and an RQ V="1" root, all with
  // CRLF, so each test needs to supply only the DAT and MAC elements.
  return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<RQ V=\"1\">\r\n" + documents + "\r\n</RQ>\r\n";
}

void write_file(const std::string& path, const std::string& bytes) {
  // Binary mode keeps the CRLF and windows-1251 bytes exactly as given.
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(RenderCli, PrintsOrSavesTheSampleExactlyAsTheGoldenTexts) {
  struct golden_case {
    std::string golden;
    std::vector<std::string> args;
  };
  const std::vector<golden_case> cases = {
      {"tape_both.txt",
       {"--type", "both", "--from", "1", "--to", "99", "--header", "ТОВ \"Зелений кошик\"", "--header",
        "вул. Хрещатик, 22", "--header", "м. Київ"}},
      {"tape_check.txt", {"--type", "check", "--from", "1", "--to", "99", "--colvo"}},
      {"tape_z.txt",
       {"--type", "z", "--from", "1", "--to", "3", "--header", "ТОВ \"Зелений кошик\"", "--header",
        "вул. Хрещатик, 22", "--header", "м. Київ"}},
      {"tape_service.txt", {"--type", "service", "--from", "1", "--to", "99"}},
  };
  temp_folder folder;
  // Each golden case runs twice with the same arguments. The first run prints and is compared
  // after as_terminal_text. The second run adds -o and must write the golden bytes exactly while
  // printing nothing.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"render", sample};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto printed = run_cli(folder, args);
    EXPECT_EQ(printed.status, 0) << c.golden << ": " << printed.err;
    EXPECT_EQ(printed.out, as_terminal_text(golden(c.golden))) << c.golden;
    EXPECT_EQ(printed.err, "");

    args.insert(args.end(), {"-o", folder.file("out.txt")});
    const auto saved = run_cli(folder, args);
    EXPECT_EQ(saved.status, 0) << c.golden;
    EXPECT_EQ(saved.out, "");
    EXPECT_EQ(file_bytes(folder.file("out.txt")), golden(c.golden)) << c.golden;
  }
  // None of the successful runs may leave an error.log in the working folder.
  EXPECT_FALSE(std::filesystem::exists(folder.file("error.log")));
}

TEST(RenderCli, ATapeThatCannotBeProcessedGivesTheFailureLinesAndStatusOne) {
  temp_folder folder;
  write_file(folder.file("bad_number.xml"), tape_of("<DAT DI=\"abc\"><C T=\"0\"/></DAT><MAC/>"));
  write_file(folder.file("not_xml.xml"), "<RQ V=\"1\"><DAT>");
  // A tape one byte over 2 GiB as a sparse file: refused by its size, without a byte read.
  write_file(folder.file("huge.xml"), "<RQ V=\"1\">");
  // The size is 2 << 30 plus 1, that is 2147483649 bytes. That is one byte over the
  // 2147483648-byte limit the message names.
  std::filesystem::resize_file(folder.file("huge.xml"), (std::uintmax_t{2} << 30) + 1);
  struct failing_case {
    std::vector<std::string> args;
    std::vector<std::string> message_parts;
  };
  const std::vector<failing_case> cases = {
      {{"render", folder.file("bad_number.xml"), "--type", "check", "--from", "1", "--to", "9"},
       {"bad_number.xml", "slot 0", "DAT", "DI", "abc"}},
      {{"render", folder.file("not_xml.xml"), "--type", "check", "--from", "1", "--to", "9"}, {"not_xml.xml"}},
      {{"render", folder.file("missing.xml"), "--type", "z", "--from", "1", "--to", "9"}, {"missing.xml"}},
      {{"render", folder.file("huge.xml"), "--type", "check", "--from", "1", "--to", "9"},
       {"huge.xml", "larger than 2048 MiB (2147483648 bytes)"}},
      // A stream without a size and without an end: refused at its first zero byte.
      {{"render", "/dev/zero", "--type", "check", "--from", "1", "--to", "9"}, {"/dev/zero", "holds a zero byte"}},
      {{"render", sample, "--type", "check", "--from", "x1", "--to", "9"}, {"'x1' is not a valid integer value"}},
      {{"render", sample, "--type", "check", "--from", "1", "--to", "9.5"}, {"'9.5' is not a valid integer value"}},
  };
  // Every case, including option values that fail to parse such as x1 and 9.5, must end with
  // status 1 and exactly the failure lines on standard output. The listed parts must all appear in
  // standard error.
  for (const auto& c : cases) {
    const auto result = run_cli(folder, c.args);
    EXPECT_EQ(result.status, 1) << c.args[1];
    EXPECT_EQ(result.out, failure_lines) << c.args[1];
    for (const auto& part : c.message_parts) EXPECT_NE(result.err.find(part), std::string::npos) << result.err;
  }
  // Saved, the failure lines are in the save format.
  const auto saved = run_cli(folder, {"render", folder.file("bad_number.xml"), "--type", "z", "--from", "1", "--to", "1",
                                  "-o", folder.file("out.txt")});
  // With -o, the failure lines go to the file in the save format instead of to standard output.
  EXPECT_EQ(saved.status, 1);
  EXPECT_EQ(as_terminal_text(file_bytes(folder.file("out.txt"))), failure_lines);
}

TEST(RenderCli, ADocumentThatStopsEarlyIsLoggedAndGivesStatusTwo) {
  temp_folder folder;
  const std::string documents =
      "<DAT FN=\"1\" TN=\"T\" ZN=\"Z\" DI=\"1\"><C T=\"0\" CN=\"1\" ON=\"A\"><P N=\"1\" NM=\"X\" SM=\"100\" TX=\"\"/>"
      "<E N=\"2\" NO=\"1\" SM=\"100\"/></C><TS>20240115090000</TS></DAT><MAC DI=\"1\"/>"
      "<DAT FN=\"1\" TN=\"T\" ZN=\"Z\" DI=\"2\"><C T=\"0\" CN=\"1\" ON=\"A\"><E N=\"1\" NO=\"2\" SM=\"0\" TX=\"1\"/></C>"
      "<TS>20240115100000</TS></DAT><MAC DI=\"2\"/>";
  write_file(folder.file("tape.xml"), tape_of(documents));
  const std::vector<std::string> range = {"--type", "check", "--from", "1", "--to", "2"};

  std::vector<std::string> args = {"render", folder.file("tape.xml")};
  args.insert(args.end(), range.begin(), range.end());
  // A document that stops early gives status 2. Its message goes to error.log in the working
  // folder, as one CRLF-ended line. Output for document 2 still appears, and standard error names
  // the log.
  const auto in_working_folder = run_cli(folder, args);
  EXPECT_EQ(in_working_folder.status, 2);
  EXPECT_EQ(file_bytes(folder.file("error.log")), "'' is not a valid integer value\r\n");
  EXPECT_NE(in_working_folder.out.find("000000002"), std::string::npos);  // the pass went on
  EXPECT_NE(in_working_folder.err.find("error.log"), std::string::npos);

  // The default log is removed first, so its absence afterwards shows that --error-log sent the
  // message to other.log.
  args.insert(args.end(), {"--error-log", folder.file("other.log")});
  std::filesystem::remove(folder.file("error.log"));
  EXPECT_EQ(run_cli(folder, args).status, 2);
  EXPECT_EQ(file_bytes(folder.file("other.log")), "'' is not a valid integer value\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder.file("error.log")));
}

TEST(RenderCli, ALongTapeIsSavedAsPrintedWhateverItsOrderAndEvenOverItself) {
  temp_folder folder;
  const std::string in_order = ejscope::testing::generated_tape(4000);
  // The first two documents swapped: the sort moves them back.
  const std::size_t second = in_order.find("<DAT", in_order.find("<MAC"));
  const std::size_t third = in_order.find("<DAT", in_order.find("<MAC", second));
  const std::size_t first = in_order.find("<DAT");
  // The part from the first DAT to the second is document 1 and the part from the second DAT to
  // the third is document 2. The rebuilt tape puts them in the order prefix, document 2, document
  // 1, rest.
  const std::string swapped = in_order.substr(0, first) + in_order.substr(second, third - second) +
                              in_order.substr(first, second - first) + in_order.substr(third);
  // The broken DAT goes in just before a MAC found at or after 90% of the tape's size.
  const std::size_t late = in_order.find("<MAC DI=", in_order.size() * 9 / 10);
  const std::string broken_late = in_order.substr(0, late) + "<DAT><C></DAT>" + in_order.substr(late);
  const std::vector<std::string> range = {"--type", "both", "--from", "1", "--to", "99999"};
  std::map<std::string, std::string> printed_of;
  for (const auto& [name, tape] : {std::pair{"in_order.xml", in_order}, {"swapped.xml", swapped},
                                   {"broken_late.xml", broken_late}}) {
    write_file(folder.file(name), tape);
    std::vector<std::string> args = {"render", folder.file(name)};
    args.insert(args.end(), range.begin(), range.end());
    const auto printed = run_cli(folder, args);
    printed_of[name] = printed.out;
    args.insert(args.end(), {"-o", folder.file("out.txt")});
    const auto saved = run_cli(folder, args);
    EXPECT_EQ(saved.status, printed.status) << name;
    EXPECT_EQ(as_terminal_text(file_bytes(folder.file("out.txt"))), printed.out) << name;
    // Over its own file: the tape is read whole before the file is written.
    args.back() = folder.file(name);
    EXPECT_EQ(run_cli(folder, args).status, printed.status) << name;
    EXPECT_EQ(file_bytes(folder.file(name)), file_bytes(folder.file("out.txt"))) << name;
  }
  EXPECT_EQ(printed_of["swapped.xml"], printed_of["in_order.xml"]);
  // Over a million printed bytes confirms that the 4000-document tape really ran long. The broken
  // tape prints nothing but the failure lines, even though the break lies near its end.
  EXPECT_GT(printed_of["in_order.xml"].size(), 1000000u);
  EXPECT_EQ(printed_of["broken_late.xml"], failure_lines);
}

TEST(RenderCli, RejectsWrongOptionsAndAnUnwritableOutput) {
  temp_folder folder;
  std::vector<std::string> ten_headers = {"render", sample, "--type", "check", "--from", "1", "--to", "2"};
  for (int i = 0; i < 10; ++i) ten_headers.insert(ten_headers.end(), {"--header", "h" + std::to_string(i)});
  // Refused sets: an unknown type, no --type, no --from, and ten --header options. Each must give
  // a non-zero status and some text on standard error.
  const std::vector<std::vector<std::string>> cases = {
      {"render", sample, "--type", "all", "--from", "1", "--to", "2"},
      {"render", sample, "--from", "1", "--to", "2"},
      {"render", sample, "--type", "z", "--to", "2"},
      ten_headers,
  };
  for (const auto& args : cases) {
    const auto result = run_cli(folder, args);
    EXPECT_NE(result.status, 0) << args.size();
    EXPECT_FALSE(result.err.empty());
  }
  // The output file's folder does not exist, so creating the file fails with status 1 and "Cannot
  // create file".
  const auto unwritable = run_cli(folder, {"render", sample, "--type", "z", "--from", "1", "--to", "1", "-o",
                                       folder.file("missing/out.txt")});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("Cannot create file"), std::string::npos);
}

TEST(RenderCli, HelpDescribesEveryOption) {
  temp_folder folder;
  const auto result = run_cli(folder, {"render", "--help"});
  EXPECT_EQ(result.status, 0);
  // Help must name each option and have an "Exit status" part on standard output, with status 0.
  for (const char* option : {"--type", "--from", "--to", "--header", "--colvo", "--output", "--error-log", "Exit status"}) {
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
