// ejscope fetch with the archive, against the in-process simulator: what is
// asked of the register once the archive holds documents, what is stored,
// conflicts, and bad archive files that the fetch goes on without.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <sqlite3.h>

#include "archive/tape_archive.h"
#include "cli/archive_cli_support.h"
#include "text/cp1251.h"

namespace ejscope {
namespace {

using namespace archive_cli;
using testing::sim_harness;

// The fetch runs in both transport modes and both protocols, each with its own empty folder, so
// its default archive ejscope.db starts empty. The test then checks four things: which numbers
// reach the register, that output read from the archive matches output read from the register byte
// for byte, that widening the range asks only the new numbers, and that --refetch asks everything
// again without adding rows.
TEST(ArchiveFetch, NumbersTheArchiveHoldsAreNotAskedAgainAndTheTextIsTheSame) {
  for (bool packet : {true, false}) {
    for (auto p : {sim::register_protocol::datecs, sim::register_protocol::kelvora}) {
      SCOPED_TRACE(std::string(packet ? "packet " : "fragment ") + (p == sim::register_protocol::datecs ? "datecs" : "kelvora"));
      // The flag picks one of two simulator configurations; the trace label calls the second one
      // fragment mode.
      sim_harness sim(packet ? testing::sim_test_config() : fragment_config());
      const temp_folder dir;
      const std::string c = "fetch " + connect_args(sim, p) + " --type both";
      ASSERT_EQ(run_cli_line(dir, c + " --from 3 --to 8 -o first.txt").status, 0);
      // asked_numbers gives the numbers the simulator was asked for, so the first run must ask
      // each of 3, 4, 5, 6, 7 and 8 once.
      EXPECT_EQ(asked_numbers(sim.sim()), range_set(3, 8));

      // The records are cleared before each later run so that asked_numbers shows only what that
      // run asked.
      sim.sim().clear_records();
      const cli_outcome again = run_cli_line(dir, c + " --from 3 --to 8 -o again.txt");
      EXPECT_EQ(again.status, 0) << again.err;
      // An empty set means all six documents came out of the archive, and the byte comparison
      // below shows they render the same as when fetched.
      EXPECT_TRUE(asked_numbers(sim.sim()).empty());
      EXPECT_EQ(file_bytes(dir.file("again.txt")), file_bytes(dir.file("first.txt")));

      sim.sim().clear_records();
      ASSERT_EQ(run_cli_line(dir, c + " --from 1 --to 12 -o wider.txt").status, 0);
      // The archive already holds 3..8, so for 1..12 only {1, 2} and {9, 10, 11, 12} should reach
      // the register.
      std::set<int> missing = range_set(1, 2);
      missing.merge(range_set(9, 12));
      EXPECT_EQ(asked_numbers(sim.sim()), missing);
      // A --no-archive run asks all twelve from the register; its output must match the run that
      // mixed archived and fetched documents.
      ASSERT_EQ(run_cli_line(dir, c + " --from 1 --to 12 -o plain.txt --no-archive").status, 0);
      EXPECT_EQ(file_bytes(dir.file("wider.txt")), file_bytes(dir.file("plain.txt")));

      sim.sim().clear_records();
      // --refetch ignores what the archive holds, so all of 1..12 are asked again.
      ASSERT_EQ(run_cli_line(dir, c + " --from 1 --to 12 -o re.txt --refetch").status, 0);
      EXPECT_EQ(asked_numbers(sim.sim()), range_set(1, 12));
      // The texts came back unchanged, so the count stays 12 rather than growing with the refetch.
      EXPECT_EQ(tape_archive::open(dir.file("ejscope.db"), tape_archive::access::read_only)->count({}), 12);
    }
  }
}

// Receipts 1..5 are archived first. Receipt 3's item name is then changed on the tape and the
// range is refetched: the fetch still succeeds, standard error names the receipt, and the summary
// shows five documents with one conflict.
TEST(ArchiveFetch, AChangedDocumentIsKeptBesideTheFirstAndReported) {
  const temp_folder dir;
  const std::string tape = sim::make_tape(30);
  {
    // The first simulator sits in its own block, so it is gone before the second one, which serves
    // the changed tape, is made.
    sim_harness sim(testing::sim_test_config(tape));
    ASSERT_EQ(run_cli_line(dir, "fetch " + connect_args(sim, sim::register_protocol::kelvora) + " --type check --from 1 --to 5").status, 0);
  }
  std::string changed = tape;
  // The tape holds windows-1251 bytes, so the name is converted before it is searched for and
  // replaced.
  const std::string name = text::utf8_to_cp1251("Хліб пшеничний 3\"");
  // The first occurrence of the name is replaced with a different name containing a comma and
  // &quot; entities, so only that document's text changes.
  changed.replace(changed.find(name), name.size(), text::utf8_to_cp1251("Хліб, &quot;житній&quot; 3\""));
  sim_harness sim(testing::sim_test_config(changed));
  // Without --refetch the archived receipt 3 would be used and the changed text would never be
  // seen.
  const cli_outcome r = run_cli_line(dir, "fetch " + connect_args(sim, sim::register_protocol::kelvora) + " --type check --from 1 --to 5 --refetch");
  EXPECT_EQ(r.status, 0) << r.err;
  // The message identifies the register by both of the numbers it shows, joined by a slash.
  EXPECT_NE(r.err.find("receipt 3 of register 3000123456/KV0000001 came with a text other than the archived one"),
            std::string::npos) << r.err;
  const auto archive = tape_archive::open(dir.file("ejscope.db"), tape_archive::access::read_only);
  const std::vector<kind_summary> list = archive->summaries();
  ASSERT_EQ(list.size(), 1u);
  // The second text does not raise the count: five receipts are held, one of them with a conflict.
  EXPECT_EQ(list[0].count, 5);
  EXPECT_EQ(list[0].conflicts, 1);
  // The first text stays the one read; the changed one is kept beside it.
  EXPECT_NE(archive->held_text({}, number_kind::receipt, 3)->find(name), std::string::npos);
}

// Corrupt packets from document 4 on make receipts 4..6 arrive incomplete. Only 1..3 may be
// stored, and a later clean fetch must ask exactly the missing three.
TEST(ArchiveFetch, IncompleteDocumentsAreNotArchived) {
  sim_harness sim;
  sim::fault_rule bad;
  bad.kind = sim::fault_kind::bad_crc;
  bad.skip = 3;
  bad.times = -1;  // every packet from document 4 on: the re-asks cannot mend it
  sim.fault(bad);
  const temp_folder dir;
  const cli_outcome r = run_cli_line(dir, "fetch " + connect_args(sim, sim::register_protocol::kelvora) + " --type check --from 1 --to 6");
  // Status 3 is the status the fetch gives when documents came incomplete.
  ASSERT_EQ(r.status, 3) << r.err;
  const auto archive = tape_archive::open(dir.file("ejscope.db"), tape_archive::access::read_only);
  const std::vector<std::int32_t> held = archive->held_numbers({}, number_kind::receipt, 1, 6);
  EXPECT_EQ(held, (std::vector<std::int32_t>{1, 2, 3}));
  // Asking again fetches the ones that came incomplete, and only them.
  sim.sim().clear_faults();
  sim.sim().clear_records();
  EXPECT_EQ(run_cli_line(dir, "fetch " + connect_args(sim, sim::register_protocol::kelvora) + " --type check --from 1 --to 6").status, 0);
  EXPECT_EQ(asked_numbers(sim.sim()), (std::set<int>{4, 5, 6}));
  // The handle opened before the second fetch now sees six held receipts.
  EXPECT_EQ(archive->held_numbers({}, number_kind::receipt, 1, 6).size(), 6u);
}

// Four kinds of bad archive file are tried. In each case the fetch must exit 0, say what is wrong
// and that it is going on without the archive, write the same output as a --no-archive run, and
// leave the file's bytes unchanged.
TEST(ArchiveFetch, BadArchiveFilesAreToldAndTheFetchGoesOnWithoutThem) {
  sim_harness sim;
  const std::string c = "fetch " + connect_args(sim, sim::register_protocol::datecs) + " --type both --from 1 --to 4";
  const temp_folder plain_dir;
  // The reference output comes from a --no-archive run, which must not create the default
  // ejscope.db.
  ASSERT_EQ(run_cli_line(plain_dir, c + " --no-archive -o out.txt").status, 0);
  EXPECT_FALSE(std::filesystem::exists(plain_dir.file("ejscope.db")));
  const std::string plain = file_bytes(plain_dir.file("out.txt"));

  // A second SQLite connection is kept outside the lambda so that its write lock outlives the
  // setup call. It is released at the end of that loop pass.
  sqlite3* holder = nullptr;
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* message;
  } cases[] = {
      {"not SQLite", write_not_sqlite, "is not an archive"},
      {"newer schema", write_newer_schema, "newer ejscope"},
      {"read-only",
       [](const auto& p) {
         // A valid archive is created first, so that the only fault left is the permission.
         tape_archive::open(p, tape_archive::access::read_write);
         // Only owner read is left, so opening the file for writing is refused.
         std::filesystem::permissions(p, std::filesystem::perms::owner_read);
       },
       "read-only"},
      {"locked",
       [&holder](const auto& p) {
         // The file is again made a valid archive, so that the only fault is the lock.
         tape_archive::open(p, tape_archive::access::read_write);
         sqlite3_open(p.c_str(), &holder);
         // BEGIN IMMEDIATE takes the write lock at once and holds it until the ROLLBACK below, so
         // the program meets a locked database.
         sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
       },
       "locked by another process"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // File permissions do not stop root, so the read-only case could not fail under it and is
    // skipped.
    if (std::string(k.what) == "read-only" && ::geteuid() == 0) continue;  // root writes any file
    const temp_folder dir;
    k.make(dir.file("shop.db"));
    // The bytes are kept so the test can prove the program did not modify a file it could not use.
    const std::string before = file_bytes(dir.file("shop.db"));
    const cli_outcome r = run_cli_line(dir, c + " --archive shop.db -o out.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("going on without the archive"), std::string::npos) << r.err;
    EXPECT_EQ(file_bytes(dir.file("out.txt")), plain);
    EXPECT_EQ(file_bytes(dir.file("shop.db")), before);
    // Only the locked case sets holder; rolling back and closing frees the lock before the next
    // case.
    if (holder != nullptr) {
      sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(holder);
      holder = nullptr;
    }
  }
}

// A missing ejscope.ini gives the default ejscope.db, an empty Path= turns the archive off, and
// Path=shop.db names the file. The ini lines end in CRLF.
TEST(ArchiveFetch, TheSettingsFileNamesTheArchiveOrTurnsItOff) {
  sim_harness sim;
  const std::string c = "fetch " + connect_args(sim, sim::register_protocol::datecs) + " --type check --from 1 --to 2";
  const struct {
    const char* ini;
    const char* file;  // the archive expected, or empty for none
  } cases[] = {
      {"", "ejscope.db"},
      {"[Archive]\r\nPath=\r\n", ""},
      {"[Archive]\r\nPath=shop.db\r\n", "shop.db"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.ini);
    const temp_folder dir;
    // An empty ini text means no settings file at all, not an empty one.
    if (*k.ini != 0) dir.put("ejscope.ini", k.ini);
    ASSERT_EQ(run_cli_line(dir, c).status, 0);
    // Both possible names are checked, so exactly the expected file exists, or neither does when
    // the archive is off.
    for (const char* name : {"ejscope.db", "shop.db"})
      EXPECT_EQ(std::filesystem::exists(dir.file(name)), std::string(name) == k.file) << name;
  }
}

}  // namespace
}  // namespace ejscope
