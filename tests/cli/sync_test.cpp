// ejscope sync against the in-process simulator: a second sync asks the
// register for nothing, a fetch after a sync asks only the numbers the sync
// left out, and a sync cut off in the middle is taken up by the next one
// without a document archived twice.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "archive/tape_archive.h"
#include "cli/archive_cli_support.h"

namespace ejscope {
namespace {

using namespace archive_cli;

constexpr int receipts = 1;  // the kinds as the register names them
constexpr int z_reports = 0;

struct road {
  const char* name;
  bool packet;
  sim::register_protocol protocol;
};

constexpr road roads[] = {
    {"packet datecs", true, sim::register_protocol::datecs},
    {"fragment kelvora", false, sim::register_protocol::kelvora},
};

sim::config road_config(const road& r) { return r.packet ? testing::sim_test_config() : fragment_config(); }

// The archive of the register, per kind: count, gaps and conflicts.
void expect_whole(const std::filesystem::path& db, std::int64_t receipt_count, std::int64_t z_count) {
  const auto archive = tape_archive::open(db, tape_archive::access::read_only);
  const std::vector<kind_summary> list = archive->summaries();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].kind, number_kind::z_report);
  EXPECT_EQ(list[0].count, z_count);
  EXPECT_EQ(list[1].count, receipt_count);
  for (const kind_summary& k : list) {
    EXPECT_EQ(k.first_number, 1);
    EXPECT_TRUE(k.gaps.empty());
    EXPECT_EQ(k.conflicts, 0);
  }
}

// make_tape(30): receipts 1..27 and Z-reports 1..3, every tenth document a Z-report.
TEST(Sync, TheSecondSyncAsksTheRegisterForNothing) {
  for (const road& r : roads) {
    SCOPED_TRACE(r.name);
    sim_harness sim(road_config(r));
    const temp_folder dir;
    const std::string c = "sync " + connect_args(sim, r.protocol);
    const cli_outcome first = run_cli_line(dir, c + " --since '01.03.16 00:00' --chunk 10");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("added 27 receipt(s) and 3 Z-report(s) to ejscope.db"), std::string::npos) << first.err;
    EXPECT_EQ(asked_numbers(sim.sim(), receipts), range_set(1, 27));
    expect_whole(dir.file("ejscope.db"), 27, 3);

    sim.sim().clear_records();
    const cli_outcome second = run_cli_line(dir, c);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(asked_numbers(sim.sim()).empty());
    EXPECT_NE(second.err.find("added 0 receipt(s) and 0 Z-report(s)"), std::string::npos) << second.err;
  }
}

TEST(Sync, NewDocumentsOnTheRegisterAreAllThatTheNextSyncAsks) {
  const temp_folder dir;
  {
    sim_harness sim(testing::sim_test_config(sim::make_tape(30)));
    ASSERT_EQ(run_cli_line(dir, "sync " + connect_args(sim, sim::register_protocol::datecs) + " --since '01.03.16 00:00'").status, 0);
  }
  // Fifteen documents more: receipts 28..39 and Z-report 4 (the tape ends with receipts).
  sim_harness sim(testing::sim_test_config(sim::make_tape(45)));
  const cli_outcome r = run_cli_line(dir, "sync " + connect_args(sim, sim::register_protocol::datecs));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(asked_numbers(sim.sim(), receipts), range_set(28, 41));
  // Z-report 4 fills the one gap in the DIs; 5 is asked as the shift may have been closed after receipt 41.
  EXPECT_EQ(asked_numbers(sim.sim(), z_reports), range_set(4, 5));
  expect_whole(dir.file("ejscope.db"), 41, 4);
}

TEST(Sync, AFetchAfterASyncAsksOnlyTheNumbersTheSyncLeftOut) {
  for (const road& r : roads) {
    SCOPED_TRACE(r.name);
    sim_harness sim(road_config(r));
    const temp_folder dir;
    // From 09:00: receipts 6..27 (receipt k is at 08:00 + 10 k minutes until the first Z-report).
    ASSERT_EQ(run_cli_line(dir, "sync " + connect_args(sim, r.protocol) + " --since '01.03.16 09:00'").status, 0);
    sim.sim().clear_records();
    const cli_outcome f = run_cli_line(dir, "fetch " + connect_args(sim, r.protocol) + " --type check --from 1 --to 12");
    ASSERT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(asked_numbers(sim.sim()), range_set(1, 5));
  }
}

TEST(Sync, ASyncCutOffInTheMiddleIsTakenUpByTheNextOne) {
  for (const road& r : roads) {
    SCOPED_TRACE(r.name);
    sim_harness sim(road_config(r));
    // The connection closes at every reply after some have passed: the sync cannot go on.
    sim::fault_rule cut;
    cut.kind = sim::fault_kind::close_connection;
    cut.command = r.packet ? std::uint8_t{0x10} : std::uint8_t{0xA7};
    cut.skip = r.packet ? 2 : 25;
    cut.times = -1;
    sim.fault(cut);
    const temp_folder dir;
    const std::string c = "sync " + connect_args(sim, r.protocol) + " --chunk 5";
    const cli_outcome cut_off = run_cli_line(dir, c + " --since '01.03.16 00:00'");
    EXPECT_EQ(cut_off.status, 2) << cut_off.err;
    EXPECT_NE(cut_off.err.find("sync again to go on"), std::string::npos) << cut_off.err;
    std::vector<std::int32_t> kept =
        tape_archive::open(dir.file("ejscope.db"), tape_archive::access::read_only)->held_numbers({}, number_kind::receipt, 1, 27);
    ASSERT_FALSE(kept.empty());
    ASSERT_LT(kept.size(), 27u);
    EXPECT_EQ(kept.back(), static_cast<std::int32_t>(kept.size()));  // whole chunks, from the first number

    sim.sim().clear_faults();
    sim.sim().clear_records();
    const cli_outcome resumed = run_cli_line(dir, c);
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(asked_numbers(sim.sim(), receipts), range_set(kept.back() + 1, 27));
    expect_whole(dir.file("ejscope.db"), 27, 3);
  }
}

TEST(Sync, AFirstSyncNeedsAStartAndAnArchive) {
  sim_harness sim;
  const std::string c = "sync " + connect_args(sim, sim::register_protocol::datecs);
  const temp_folder dir;
  const cli_outcome no_start = run_cli_line(dir, c);
  EXPECT_EQ(no_start.status, 2);
  EXPECT_NE(no_start.err.find("give --since"), std::string::npos) << no_start.err;
  write_not_sqlite(dir.file("notes.db"));
  const cli_outcome bad = run_cli_line(dir, c + " --since '01.03.16 00:00' --archive notes.db");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("is not an archive"), std::string::npos) << bad.err;
  EXPECT_TRUE(sim.sim().requests().empty());
}

}  // namespace
}  // namespace ejscope
