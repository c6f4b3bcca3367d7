// ejscope fetch, numbers and print as programs against the in-process
// simulator: exit status, saved text, standard error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "integration/sim_harness.h"
#include "support/cli_run.h"
#include "tape/tape_walker.h"
#include "render/display_file.h"
#include "render/render_pass.h"
#include "render/tape_rendering.h"
#include "text/cp1251.h"

namespace ejscope {
namespace {

using testing::cli_outcome;
using testing::file_bytes;
using testing::run_cli_line;
using testing::sim_harness;
using testing::temp_folder;

// Builds the arguments that point the program at the simulator's port for the protocol and
// identify the register by its dev id.
std::string connect_args(const sim_harness& sim, sim::register_protocol p) {
  return std::string("--host 127.0.0.1 --port ") + std::to_string(sim.port(p)) + " --protocol " +
         (p == sim::register_protocol::datecs ? "datecs" : "kelvora") + " --id-kind dev --id " +
         sim.identity().dev_id + " --timeout-scale 60";
}

// What the window would save for the tape rendered over [first, last].
std::string offline_file(const std::string& tape, int type, int first, int last,
                         const std::vector<std::string>& header, int header_last, const temp_folder& dir) {
  // offline_file renders a tape with the given settings and saves it through save_display into
  // offline.txt. Each call overwrites that file and returns its bytes.
  render_settings settings;
  settings.document_type = type;
  settings.header = register_header{header, header_last};
  ejscope::display_lines lines;
  // The range is handed to render_tape as text.
  render_tape(tape, settings, std::to_string(first), std::to_string(last), lines);
  save_display(lines, dir.file("offline.txt").string());
  return file_bytes(dir.file("offline.txt"));
}

// The tape text of only the documents a request of that kind brings for
// [first, last]: receipts by their receipt numbers, Z-reports by theirs.
std::string tape_of(const sim::journal& tape, int kind, int first, int last) {
  // tape_of keeps only the documents that the simulator's journal returns for the kind and range,
  // inside the same XML frame as a full tape.
  std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<RQ V=\"1\">\n";
  for (const sim::journal_document* doc : tape.range(kind, first, last)) text += doc->text + "\n";
  return text + "</RQ>\n";
}

// fragment_config differs from the default test configuration, on a 30-document tape, only in an
// earlier firmware date; the tests use it as their fragment mode.
sim::config fragment_config() {
  sim::config cfg = testing::sim_test_config(sim::make_tape(30));
  cfg.register_identity.set_firmware_date(2015, 11, 1);
  return cfg;
}

// In both modes and both protocols, the saved text must equal an offline rendering of the
// documents asked for, and the --xml file must start with the windows-1251 declaration.
TEST(FetchCommand, SavesWhatTheWindowWouldSaveInEachProtocolAndMode) {
  for (bool packet : {true, false}) {
    // One simulator per mode answers both protocols, each on its own port.
    sim_harness sim(packet ? testing::sim_test_config(sim::make_tape(30)) : fragment_config());
    for (auto p : {sim::register_protocol::datecs, sim::register_protocol::kelvora}) {
      const temp_folder dir;
      const cli_outcome r = run_cli_line(dir, "fetch " + connect_args(sim, p) + " --type both --from 3 --to 12 -o out.txt --xml t.xml");
      EXPECT_EQ(r.status, 0) << r.err;
      // Datecs registers give no header lines: the fixed ones are printed.
      std::vector<std::string> header = p == sim::register_protocol::kelvora ? sim.identity().header_lines
                                                                              : std::vector<std::string>{};
      // header_last is the index of the last header line, and 0 when there are none.
      const int header_last = header.empty() ? 0 : static_cast<int>(header.size()) - 1;
      // Receipts 3 ... 12 (Z-report 1 lies between them but is not asked by receipt numbers).
      EXPECT_EQ(file_bytes(dir.file("out.txt")),
                offline_file(tape_of(sim.tape(), sim::kind_document, 3, 12), 2, 3, 12, header, header_last, dir));
      // rfind with position 0 tests only the start of the file; the saved XML uses CRLF line ends.
      EXPECT_EQ(file_bytes(dir.file("t.xml")).rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<RQ V=\"1\">\r\n", 0), 0u);
    }
  }
}

// On the sample tape the receipts are numbered 1 ... 19 and their documents
// DI 101 ... 122: the typed numbers are receipt numbers, asked and shown.
TEST(FetchCommand, ReceiptNumbersOfTheSampleTapeAreWhatIsShown) {
  sim_harness sim(testing::sim_test_config(testing::sample_tape_text()));
  const std::string c = connect_args(sim, sim::register_protocol::datecs);
  const struct {
    const char* type;
    int type_index;
    int first, last;
    int kind;
  } cases[] = {
      {"check", 1, 1, 5, sim::kind_document},
      {"check", 1, 9, 14, sim::kind_document},
      {"both", 2, 1, 19, sim::kind_document},
      {"z", 0, 1, 3, sim::kind_z_report},
  };
  // Each case fetches by receipt or Z-report numbers and compares the result with an offline
  // rendering of just those documents. The Datecs protocol gives no header lines.
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.type) + " " + std::to_string(k.first) + ".." + std::to_string(k.last));
    const temp_folder dir;
    const cli_outcome r = run_cli_line(dir, "fetch " + c + " --type " + k.type + " --from " + std::to_string(k.first) +
                                      " --to " + std::to_string(k.last) + " -o out.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string shown = file_bytes(dir.file("out.txt"));
    EXPECT_EQ(shown, offline_file(tape_of(sim.tape(), k.kind, k.first, k.last), k.type_index, k.first, k.last, {}, 0, dir));
    // The whole tape rendered over the same numbers shows the same receipts.
    if (k.type_index != 2) {
      EXPECT_EQ(shown, offline_file(sim.tape().tape_text(), k.type_index, k.first, k.last, {}, 0, dir));
    }
    // The text the renderer uses when nothing is found must not appear, so each range did yield
    // documents.
    EXPECT_EQ(shown.find(text::utf8_to_cp1251("Запрашиваемые данные отсутствуют!")), std::string::npos);
  }
}

// The same corrupt packets as in the archive test: status 3, a message on standard error, and the
// text still written.
TEST(FetchCommand, IncompleteDocumentsAreNamedOnStandardError) {
  sim_harness sim;
  sim::fault_rule bad;
  bad.kind = sim::fault_kind::bad_crc;
  bad.skip = 3;
  bad.times = -1;  // every packet from document 4 on: the re-asks cannot mend it
  sim.fault(bad);
  const temp_folder dir;
  const cli_outcome r = run_cli_line(dir, "fetch " + connect_args(sim, sim::register_protocol::kelvora) + " --type check --from 1 --to 6");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("documents that came incomplete"), std::string::npos) << r.err;
  // With no -o, the text goes to standard output.
  EXPECT_FALSE(r.out.empty());  // the text went to standard output
}

// Status 2 covers arguments that are rejected, and status 1 a register that cannot be reached.
TEST(FetchCommand, ExitStatusOfFailures) {
  sim_harness sim;
  const std::string c = connect_args(sim, sim::register_protocol::datecs);
  struct Case {
    std::string args;
    int status;
  } cases[] = {
      {"fetch " + c + " --from 5 --to 3", 2},                                  // rejected by the window
      {"fetch " + c + " --from 1 --to 2 --since \"01.03.16 08:00\" --until \"01.03.16 09:00\"", 2},
      {"fetch " + c, 2},                                                         // neither range nor period
      {"fetch " + c + " --since \"15.03.16 00:00\" --until \"14.03.16 00:00\"", 2},
      {"fetch --host 127.0.0.1 --port 1 --protocol datecs --id X --from 1 --to 2 --timeout-scale 60", 1},
  };
  // Each case runs in a fresh folder.
  for (const auto& k : cases) EXPECT_EQ(run_cli_line(temp_folder{}, k.args).status, k.status) << k.args;
}

// The numbers command prints the first and last receipt numbers in the period, here 6 and 11. A
// fetch over the same period must render those six receipts with the Kelvora header.
TEST(FetchCommand, ByPeriodAndNumberLookUp) {
  sim_harness sim;
  const temp_folder dir;
  const std::string c = connect_args(sim, sim::register_protocol::kelvora);
  // Documents 6 ... 12 (09:00 ... 10:00): receipts 6 ... 11 and Z-report 1 (09:40).
  const std::string period = " --since \"01.03.16 09:00\" --until \"01.03.16 10:00\"";
  const cli_outcome numbers = run_cli_line(dir, "numbers " + c + period);
  EXPECT_EQ(numbers.status, 0) << numbers.err;
  EXPECT_EQ(numbers.out, "6 11\n");
  const cli_outcome fetched = run_cli_line(dir, "fetch " + c + " --type both" + period + " -o out.txt");
  EXPECT_EQ(fetched.status, 0) << fetched.err;
  EXPECT_EQ(file_bytes(dir.file("out.txt")),
            offline_file(tape_of(sim.tape(), sim::kind_document, 6, 11), 2, 6, 11, sim.identity().header_lines,
                         static_cast<int>(sim.identity().header_lines.size()) - 1, dir));
}

TEST(PrintCommand, AsksUnlessYes) {
  sim_harness sim;
  const temp_folder dir;
  const std::string c = connect_args(sim, sim::register_protocol::datecs);
  // The answer "n" to the confirmation question gives status 2, and nothing may reach the
  // simulator's printer.
  EXPECT_EQ(run_cli_line(dir, "print " + c + " --type check --from 5 --to 9", testing::cli_options{"n\n", false, ""}).status, 2);
  EXPECT_TRUE(sim.sim().printed().empty());
  // With --yes no question is asked, and exactly one print request for receipts 5..9 is recorded.
  EXPECT_EQ(run_cli_line(dir, "print " + c + " --type check --from 5 --to 9 --yes").status, 0);
  ASSERT_EQ(sim.sim().printed().size(), 1u);
  EXPECT_EQ(sim.sim().printed()[0].first, 5);
  EXPECT_EQ(sim.sim().printed()[0].last, 9);
}

}  // namespace
}  // namespace ejscope
