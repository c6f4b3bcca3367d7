// The tape archive: records read from document texts, storing (once, with
// conflicts kept), the queries, and every kind of bad file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sqlite3.h>

#include "archive/archive_document.h"
#include "archive/tape_archive.h"
#include "text/cp1251.h"
#include "support/temp_folder.h"

namespace ejscope {
namespace {

// A single static folder serves every test in the process and is removed at exit. Deleting the
// file together with SQLite's -wal and -shm companions means each test starts without journal
// pages left by an earlier database of the same name.
std::filesystem::path fresh_path(const std::string& name) {
  static const testing::temp_folder folder("archive-unit");
  const auto path = folder.file(name);
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
  return path;
}

// DI is number + 100, so the record's di (107 for receipt 7) can be told apart from its receipt
// number. `sum` fills P's SM and PRC and E's SM. `name` goes straight into the NM attribute, so a
// caller must pass quotes as entities. The whole text is converted to cp1251.
std::string receipt_text(int number, int sum, const std::string& name = "Хліб", const std::string& ts = "20160301081000") {
  return text::utf8_to_cp1251("<DAT DI=\"" + std::to_string(number + 100) +
                              "\" DT=\"0\" FN=\"3000123456\" TN=\"ПН 1\" V=\"1\" ZN=\"KV0000001\"><C T=\"0\" CN=\"1\" "
                              "ON=\"Касир\"><P N=\"1\" C=\"1\" NM=\"" + name + "\" SM=\"" + std::to_string(sum) +
                              "\" PRC=\"" + std::to_string(sum) + "\" TX=\"1\"/><E N=\"2\" NO=\"" +
                              std::to_string(number) + "\" SM=\"" + std::to_string(sum) +
                              "\"/></C><TS>" + ts + "</TS></DAT><MAC DI=\"1\" NT=\"1\">AB</MAC>");
}

// The text is ASCII only, so it needs no conversion. Its two payment forms add up to 1500 + 250 =
// 1750, the record's sum.
std::string z_text(int number) {
  return "<DAT DI=\"50\" DT=\"0\" FN=\"3000123456\" TN=\"x\" V=\"1\" ZN=\"KV0000001\"><Z NO=\"" + std::to_string(number) +
         "\"><M T=\"0\" NM=\"x\" SMI=\"1500\" SMO=\"0\"/><M T=\"1\" NM=\"y\" SMI=\"250\" SMO=\"0\"/></Z>"
         "<TS>20160301235900</TS></DAT><MAC DI=\"50\" NT=\"1\">AB</MAC>";
}

// Reads the text as given, without converting it. A failed read fails the test and returns an
// empty document.
archive_document record(const std::string& text) {
  archive_reader reader;
  archive_reading r = reader.read(text);
  EXPECT_TRUE(r.document.has_value()) << r.problem;
  return r.document.value_or(archive_document{});
}

// The record keeps the exact bytes of the text, and the TS value 20160301081000 becomes the moment
// 2016-03-01T08:10:00.
TEST(ArchiveReader, ReadsTheRecordOfReceiptsAndZReports) {
  const archive_document receipt = record(receipt_text(7, 1234));
  EXPECT_EQ(receipt.fiscal_number, "3000123456");
  EXPECT_EQ(receipt.factory_number, "KV0000001");
  EXPECT_EQ(receipt.kind, number_kind::receipt);
  EXPECT_EQ(receipt.number, 7);
  EXPECT_EQ(receipt.di, 107);
  EXPECT_EQ(receipt.moment, "2016-03-01T08:10:00");
  EXPECT_EQ(receipt.type, "sale");
  EXPECT_EQ(receipt.sum, 1234);
  EXPECT_EQ(receipt.text, receipt_text(7, 1234));
  const archive_document z = record(z_text(4));
  EXPECT_EQ(z.kind, number_kind::z_report);
  EXPECT_EQ(z.number, 4);
  EXPECT_EQ(z.type, "z-report");
  EXPECT_EQ(z.sum, 1750);
  EXPECT_EQ(z.moment, "2016-03-01T23:59:00");
}

// The cases are: a receipt without E, a Z-report numbered 0, a non-numeric NO, truncated XML, a
// missing MAC, and two documents in one text. Each must give a problem and no document.
TEST(ArchiveReader, GivesNoRecordWhenTheNumberOrTheDocumentCannotBeRead) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"receipt without E", "<DAT DI=\"1\" FN=\"1\" ZN=\"2\"><C T=\"0\"><P N=\"1\" SM=\"1\"/></C></DAT><MAC DI=\"1\"/>"},
      {"Z-report number 0", "<DAT DI=\"1\" FN=\"1\" ZN=\"2\"><Z NO=\"0\"/></DAT><MAC DI=\"1\"/>"},
      {"number not a number", "<DAT DI=\"1\"><C><E NO=\"x7\"/></C></DAT><MAC DI=\"1\"/>"},
      {"not XML", "<DAT DI=\"1\"><C>"},
      {"no MAC", "<DAT DI=\"1\"><C><E NO=\"3\"/></C></DAT>"},
      {"two documents", receipt_text(1, 1) + receipt_text(2, 2)},
  };
  archive_reader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const archive_reading r = reader.read(c.text);
    EXPECT_FALSE(r.document.has_value());
    EXPECT_FALSE(r.problem.empty());
  }
  // Reusing the same reader proves that a failed read leaves nothing behind that spoils the next
  // one.
  EXPECT_TRUE(reader.read(receipt_text(3, 3)).document.has_value()) << "the reader recovers after bad texts";
}

TEST(TapeArchive, StoresOnceKeepsAConflictingTextBesideTheFirstAndAnswersQueries) {
  const auto path = fresh_path("store.db");
  auto archive = tape_archive::open(path, tape_archive::access::read_write);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // A newly created archive file must be readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::vector<archive_document> docs = {record(receipt_text(1, 100)), record(receipt_text(2, 200)),
                                        record(receipt_text(5, 500)), record(z_text(1))};
  // The header lines and the value 1 are passed only with the first store, and header(key) returns
  // them later.
  const register_header header{{"Line 1", "Line:2", ""}, 1};
  store_report first = archive->store(docs, &header);
  EXPECT_EQ(first.added, 4);
  // Storing the same four texts again adds nothing and reports no conflict.
  store_report again = archive->store(docs);
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.unchanged, 4);
  EXPECT_TRUE(again.conflicts.empty());

  // The same number with another text: both are kept, the first stays the one read.
  store_report changed = archive->store({record(receipt_text(2, 999, "Хліб &quot;білий&quot;, 1 кг"))});
  ASSERT_EQ(changed.conflicts.size(), 1u);
  EXPECT_EQ(changed.conflicts[0].number, 2);
  // Storing the same conflicting text a second time counts as unchanged and does not add another
  // conflict.
  EXPECT_EQ(archive->store({record(receipt_text(2, 999, "Хліб &quot;білий&quot;, 1 кг"))}).unchanged, 1);
  // The text read back is still the first one, with sum 200. The key gives the fiscal number with
  // an empty factory number.
  EXPECT_EQ(archive->held_text({"3000123456", ""}, number_kind::receipt, 2), receipt_text(2, 200));

  const register_key key{"3000123456", ""};
  EXPECT_EQ(archive->held_numbers(key, number_kind::receipt, 1, 10), (std::vector<std::int32_t>{1, 2, 5}));
  // A key with an empty fiscal number and an unknown factory number matches no document.
  EXPECT_TRUE(archive->held_numbers({"", "KV9"}, number_kind::receipt, 1, 10).empty());
  EXPECT_EQ(archive->held_numbers(key, number_kind::z_report, 1, 10), (std::vector<std::int32_t>{1}));
  // Four documents: receipts 1, 2 and 5 plus Z-report 1. The kept conflicting text does not raise
  // the count.
  EXPECT_EQ(archive->count(key), 4);
  // The number range is inclusive, so 2..5 returns receipts 2 and 5.
  EXPECT_EQ(archive->documents(key, number_kind::receipt, 2, 5).size(), 2u);
  // Every receipt has TS 08:10, so a period that starts and ends at that minute returns the first
  // and last receipt numbers, 1 and 5. A period with no receipts returns nothing.
  EXPECT_EQ(archive->receipts_in_period(key, "2016-03-01T08:10", "2016-03-01T08:10"), std::make_pair(1, 5));
  EXPECT_FALSE(archive->receipts_in_period(key, "2016-03-02T00:00", "2016-03-03T00:00").has_value());
  const auto h = archive->header(key);
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->lines, header.lines);
  EXPECT_EQ(h->last, 1);

  // There is one summary per kind, with the Z-report first. For receipts, the count is 3, there is
  // one conflict, and the held numbers 1, 2, 5 leave the gap 3..4.
  const std::vector<kind_summary> list = archive->summaries();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].kind, number_kind::z_report);
  EXPECT_EQ(list[1].count, 3);
  EXPECT_EQ(list[1].conflicts, 1);
  EXPECT_EQ(list[1].gaps, (std::vector<number_run>{{3, 4}}));

  // A later opening sees the same.
  archive.reset();
  auto reread = tape_archive::open(path, tape_archive::access::read_only);
  EXPECT_EQ(reread->count(key), 4);
}

TEST(TapeArchive, NumberGapsTakeTheWholeIntegerRange) {
  EXPECT_TRUE(number_gaps({}).empty());
  EXPECT_EQ(number_gaps({1, 2, 3}), std::vector<number_run>{});
  // Runs cover the missing numbers between held ones across the full int range. {-5, 0,
  // 2147483647} gives -4..-1 and 1..2147483646.
  EXPECT_EQ(number_gaps({-5, 0, 2147483647}), (std::vector<number_run>{{-4, -1}, {1, 2147483646}}));
}

// Each case spoils a file in its own way. The error message must contain both the named problem
// and the file's path.
TEST(TapeArchive, BadFilesGiveAClearMessage) {
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    tape_archive::access mode;
    const char* message;
  } cases[] = {
      {"not SQLite", [](const auto& p) { std::ofstream(p) << "these are not the bytes of a database\n"; },
       tape_archive::access::read_write, "not an SQLite database"},
      {"newer schema",
       [](const auto& p) { tape_archive::open(p, tape_archive::access::read_write);
                           // Creates a proper archive, then sets user_version to 9 directly
                           // through SQLite, and the error reports that schema number.
                           sqlite3* db = nullptr; sqlite3_open(p.c_str(), &db);
                           sqlite3_exec(db, "PRAGMA user_version = 9", nullptr, nullptr, nullptr); sqlite3_close(db); },
       tape_archive::access::read_write, "newer ejscope (schema 9"},
      {"another program's database",
       [](const auto& p) { sqlite3* db = nullptr; sqlite3_open(p.c_str(), &db);
                           // A valid SQLite database with a table of its own and no archive
                           // schema.
                           sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr); sqlite3_close(db); },
       tape_archive::access::read_write, "of another program"},
      {"read-only", [](const auto& p) { tape_archive::open(p, tape_archive::access::read_write);
                                        // Leaves the owner only read permission on an existing
                                        // archive.
                                        std::filesystem::permissions(p, std::filesystem::perms::owner_read); },
       tape_archive::access::read_write, "is read-only"},
      {"absent for reading", [](const auto&) {}, tape_archive::access::read_only, "does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = fresh_path(std::string("bad_") + c.what);
    c.make(path);
    // Records the size before opening, or an empty string if the file is absent, so a refused file
    // can be shown to be unwritten.
    const std::string before = std::filesystem::exists(path) ? std::to_string(std::filesystem::file_size(path)) : "";
    try {
      tape_archive::open(path, c.mode);
      // Root ignores file permissions, so for root the read-only case opens and is skipped.
      if (::geteuid() == 0 && std::string(c.what) == "read-only") continue;  // root writes anyway
      ADD_FAILURE() << "opened";
    } catch (const archive_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
    // Nothing was written into the file that was refused.
    if (!before.empty()) {
      EXPECT_EQ(std::to_string(std::filesystem::file_size(path)), before);
    }
    // Restores full owner permissions so the next fresh_path call and the folder's removal can
    // delete the file. Errors are ignored because some cases never created it.
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 ignored);
  }
}

TEST(TapeArchive, AFileLockedByAnotherWriterIsToldAndNothingIsHalfWritten) {
  const auto path = fresh_path("locked.db");
  auto archive = tape_archive::open(path, tape_archive::access::read_write);
  archive->store({record(receipt_text(1, 1))});
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock on the second connection and keeps it until the ROLLBACK
  // below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  try {
    // Opening read-write while another connection holds the write lock is refused with the "locked
    // by another process" message.
    tape_archive::open(path, tape_archive::access::read_write);
    ADD_FAILURE() << "opened";
  } catch (const archive_error& e) {
    EXPECT_NE(std::string(e.what()).find("locked by another process"), std::string::npos) << e.what();
  }
  // Storing two documents under the lock throws.
  EXPECT_THROW(archive->store({record(receipt_text(2, 2)), record(receipt_text(3, 3))}), archive_error);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The count stays at the one document stored before the lock, so neither of the two was partly
  // stored.
  EXPECT_EQ(archive->count({}), 1);
  // Once the lock is released, receipt 2 is added normally.
  EXPECT_EQ(archive->store({record(receipt_text(2, 2))}).added, 1);
}

}  // namespace
}  // namespace ejscope
