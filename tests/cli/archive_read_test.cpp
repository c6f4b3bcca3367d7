// Reading the archive without a register: archive list, render --archive
// (byte for byte what the fetch of the same documents rendered), export's
// choice of documents, and bad archive files, which every reader names.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>


#include "cli/archive_cli_support.h"

namespace ejscope {
namespace {

using namespace archive_cli;

// make_tape(30): receipt n at 08:00 + 10 n minutes for n < 10, Z-report 1 at
// 09:40, receipt 10 at 09:50, Z-report 2 at 11:20.
TEST(ArchiveList, CountsFirstAndLastNumbersDatesAndGapsPerRegisterAndKind) {
  // A default simulator is used; the times in the comment above come from make_tape(30).
  sim_harness sim;
  const temp_folder dir;
  const std::string c = "fetch " + connect_args(sim, sim::register_protocol::datecs);
  // These runs leave receipts 1..4, 6 and 8..10 and Z-reports 1..2 archived. That gives eight
  // receipts, gaps 5 and 7, and dates running from receipt 1 at 08:10 to receipt 10 at 09:50.
  for (const char* range : {"--type check --from 1 --to 4", "--type check --from 6 --to 6",
                            "--type check --from 8 --to 10", "--type z --from 1 --to 2"})
    ASSERT_EQ(run_cli_line(dir, c + " " + range).status, 0) << range;
  const cli_outcome all = run_cli_line(dir, "archive list");
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out,
            "register 3000123456 / KV0000001\n"
            "  Z-reports: 2, numbers 1..2, dates 2016-03-01T09:40:00 .. 2016-03-01T11:20:00, gaps: none\n"
            "  receipts: 8, numbers 1..10, dates 2016-03-01T08:10:00 .. 2016-03-01T09:50:00, gaps: 5, 7\n");
  // Filtering by the held register's fiscal number gives the same listing as no filter.
  EXPECT_EQ(run_cli_line(dir, "archive list --fn 3000123456").out, all.out);
  EXPECT_EQ(run_cli_line(dir, "archive list --fn 9999999999").out, "the archive holds no documents of register 9999999999\n");
  // Naming an archive that does not exist makes list exit 1 and say so.
  const cli_outcome missing = run_cli_line(dir, "archive list --archive nowhere.db");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("nowhere.db does not exist"), std::string::npos) << missing.err;
}

// Each case fetches a range and then renders the same type and range from ejscope.db without a
// register; both outputs must match byte for byte, in both transport modes.
TEST(ArchiveRender, EqualsTheRenderingOfTheFetchInEveryType) {
  for (bool packet : {true, false}) {
    SCOPED_TRACE(packet ? "packet" : "fragment");
    sim_harness sim(packet ? testing::sim_test_config() : fragment_config());
    const temp_folder dir;
    const std::string fetch = "fetch " + connect_args(sim, sim::register_protocol::kelvora);
    const std::string render = "render --archive ejscope.db --fn 3000123456";
    const struct {
      const char* type;
      const char* range;
      bool shown;  // the tape holds documents of the type in the range
    } cases[] = {
        {"z", "--from 1 --to 3", true},
        {"check", "--from 2 --to 12", true},
        {"both", "--from 5 --to 20", true},
        {"service", "--from 1 --to 9", false},
        {"both", "--since '01.03.16 09:00' --until '01.03.16 11:00'", true},
    };
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(k.type) + " " + k.range);
      const std::string what = std::string(" --type ") + k.type + " " + k.range;
      // The old output is removed, so a fetch that writes nothing cannot pass by leaving the
      // previous case's file.
      std::filesystem::remove(dir.file("fetched.txt"));
      const cli_outcome fetched = run_cli_line(dir, fetch + what + " -o fetched.txt");
      ASSERT_EQ(fetched.status, 0) << fetched.err;
      const cli_outcome archived = run_cli_line(dir, render + what + " -o archived.txt");
      ASSERT_EQ(archived.status, 0) << archived.err;
      const std::string text = file_bytes(dir.file("archived.txt"));
      EXPECT_TRUE(text == file_bytes(dir.file("fetched.txt"))) << text;
      // More than 200 bytes is taken as documents having been rendered; the service range yields
      // less, and in that case the archived rendering must be equally short.
      EXPECT_EQ(text.size() > 200, k.shown);
    }
  }
}

// One sync from midnight archives the whole tape. Export then picks documents by number, by time
// or all of them, and by what it exports: documents, lines, payments or Z-reports, in CSV or JSON.
TEST(ArchiveExportCli, ChoosesTheDocumentsByNumbersDatesOrAll) {
  sim_harness sim;
  const temp_folder dir;
  // sync gets only a start time; it writes the default ejscope.db that export reads.
  ASSERT_EQ(run_cli_line(dir, "sync " + connect_args(sim, sim::register_protocol::datecs) + " --since '01.03.16 00:00'").status, 0);
  const std::string e = "export --fn 3000123456";
  const struct {
    const char* args;
    std::size_t rows;
    const char* first_row;
  } cases[] = {
      {"", 30, "3000123456,KV0000001,receipt,1,1,2016-03-01T08:10:00,sale,20.74\r"},
      {"--from 9 --to 10", 2, "3000123456,KV0000001,receipt,9,9,2016-03-01T09:30:00,sale,13.33\r"},
      {"--since '01.03.16 09:40' --until '01.03.16 09:50'", 2,
       "3000123456,KV0000001,z-report,1,10,2016-03-01T09:40:00,z-report,185.31\r"},
      {"--what lines --from 2 --to 3", 2, "3000123456,KV0000001,2,2016-03-01T08:20:00,sale,1,102,4820000000002,"
                                          "Хліб пшеничний 2,3.000,10.74,32.22,1\r"},
      {"--what payments --from 27 --to 99", 1, "3000123456,KV0000001,27,2016-03-01T12:50:00,sale,2,0,ГОТІВКА,63.00\r"},
      {"--what z --from 2 --to 2", 1, "3000123456,KV0000001,2,2016-03-01T11:20:00,226.74,48.87,8,1\r"},
      {"--what z --format json --from 3 --to 3", 1,
       "{\"fiscal_number\":\"3000123456\",\"factory_number\":\"KV0000001\",\"z_report\":3,\"datetime\":"
       "\"2016-03-01T13:00:00\",\"sales\":272.32,\"returns\":18.88,\"receipts\":7,\"return_receipts\":1}"},
  };
  // Each row ends in '\r' because the rows end in CRLF and getline splits only at '\n'.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.args);
    const cli_outcome r = run_cli_line(dir, e + " " + k.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const bool csv = std::string(k.args).find("json") == std::string::npos;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Example: for "--from 9 --to 10" two rows are expected plus the header, so three lines in
    // all.
    ASSERT_EQ(lines.size(), k.rows + (csv ? 1 : 0)) << r.out;
    EXPECT_EQ(lines[csv ? 1 : 0], k.first_row);
  }
}

// Both kinds of bad file are run through all three readers. Unlike fetch, which goes on without
// the archive, every reader must exit 1, name the fault and leave the file unchanged.
TEST(ArchiveReaders, ABadArchiveFileIsToldAndNothingIsWritten) {
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* message;
  } files[] = {
      {"not SQLite", write_not_sqlite, "is not an archive"},
      {"newer schema", write_newer_schema, "newer ejscope"},
  };
  const char* commands[] = {"archive list --archive shop.db",
                            "export --archive shop.db --fn 3000123456",
                            "render --archive shop.db --fn 3000123456 --type check --from 1 --to 2"};
  // One folder per kind of bad file; the three commands share it, and each is checked against the
  // same snapshot.
  for (const auto& f : files) {
    const temp_folder dir;
    f.make(dir.file("shop.db"));
    const std::string before = file_bytes(dir.file("shop.db"));
    for (const char* command : commands) {
      SCOPED_TRACE(std::string(f.what) + ": " + command);
      const cli_outcome r = run_cli_line(dir, command);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find(f.message), std::string::npos) << r.err;
      EXPECT_EQ(file_bytes(dir.file("shop.db")), before);
    }
  }
}

}  // namespace
}  // namespace ejscope
