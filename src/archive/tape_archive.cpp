/*
 * Keeps archived documents in an SQLite file. There is one registers row per pair of fiscal and
 * factory number, plus documents rows keyed by register, kind, number and version. Version 0 is
 * the first text stored under a number, and each later differing text takes the next version. open
 * creates the file when writing, migrates its schema and takes the write lock once before
 * returning. store writes a batch in one transaction. The const queries read back version-0 texts,
 * number ranges, summaries and DI counts. Every query filters registers through register_match,
 * where an empty number matches any, so one query can span several registers.
 */
#include "archive/tape_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>

#include <sqlite3.h>

#include "archive/archive_schema.h"

namespace ejscope {

namespace {

// The register condition of the queries: ?1 the fiscal number, ?2 the
// factory number, each empty for any.
constexpr const char* register_match =
    " (?1 = '' OR r.fiscal_number = ?1) AND (?2 = '' OR r.factory_number = ?2) ";

// Fills ?1 and ?2 of register_match; each query's own parameters start at ?3.
void bind_key(sqlite_statement& s, const register_key& key) {
  s.bind_text(1, key.fiscal_number).bind_text(2, key.factory_number);
}

// Stored times are UTC in "YYYY-MM-DDThh:mm:ssZ" form, taken once per store batch.
std::string utc_now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// Header lines as one blob: each line as its length, ':', its bytes, so
// that any byte of a line survives.
std::string packed_lines(const std::vector<std::string>& lines) {
  // Lines "ab" and "" pack to "2:ab0:"; bytes such as ':' or a line break inside a line survive
  // because the length comes first.
  std::string out;
  for (const std::string& line : lines) out.append(std::to_string(line.size())).append(":").append(line);
  return out;
}

// Stops at the first malformed entry and returns the lines read so far; the length check inside
// the digit loop keeps the length from growing past the blob.
std::vector<std::string> unpacked_lines(const std::string& packed) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < packed.size()) {
    const std::size_t colon = packed.find(':', at);
    if (colon == std::string::npos) break;
    std::size_t length = 0;
    for (std::size_t i = at; i < colon; ++i) {
      if (packed[i] < '0' || packed[i] > '9' || length > packed.size()) return lines;
      length = length * 10 + static_cast<std::size_t>(packed[i] - '0');
    }
    // A length running past the end of the blob ends the reading: "5:ab" gives no line.
    if (length > packed.size() - colon - 1) break;
    lines.push_back(packed.substr(colon + 1, length));
    at = colon + 1 + length;
  }
  return lines;
}

// A new archive file is created here, empty, readable by its owner only;
// SQLite gives its WAL and shared-memory files the same mode.
void create_private_file(const std::filesystem::path& path, const std::string& where) {
  // O_EXCL leaves an existing file untouched through EEXIST; only a file made here gets mode 0600,
  // which SQLite then gives its side files.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    if (errno == EEXIST) return;
    throw archive_error("the archive " + where + " cannot be created: " + std::strerror(errno));
  }
  ::close(fd);
}

}  // namespace

// 3, 4, 7, 10 gives the gaps 5–6 and 8–9. Repeated numbers and lists shorter than two give none,
// and int64 differences keep numbers near the int32 limits from overflowing.
std::vector<number_run> number_gaps(const std::vector<std::int32_t>& ascending) {
  std::vector<number_run> gaps;
  for (std::size_t i = 1; i < ascending.size(); ++i) {
    const std::int64_t before = ascending[i - 1], next = ascending[i];
    if (next - before > 1)
      gaps.push_back({static_cast<std::int32_t>(before + 1), static_cast<std::int32_t>(next - 1)});
  }
  return gaps;
}

tape_archive::tape_archive(sqlite3* db, std::string where) : db_(db), where_(std::move(where)) {}

// The connection is closed even when opening failed, because open wraps db before it checks rc.
tape_archive::~tape_archive() { sqlite3_close_v2(db_); }

std::unique_ptr<tape_archive> tape_archive::open(const std::filesystem::path& path, access mode) {
  const std::string where = path.string();
  const bool writable = mode == access::read_write;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw archive_error("the archive " + where + " is a folder");
  if (writable) {
    create_private_file(path, where);
  } else if (!std::filesystem::exists(path, ec)) {
    throw archive_error("the archive " + where + " does not exist");
  }
  sqlite3* db = nullptr;
  const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(where.c_str(), &db, flags, nullptr);
  // The connection is wrapped before rc is checked, since sqlite3_open_v2 may return a handle even
  // on failure, and the throw below must still close it.
  std::unique_ptr<tape_archive> archive(new tape_archive(db, where));
  if (rc != SQLITE_OK) throw archive_error(sqlite_failure(db, rc, where));
  sqlite3_busy_timeout(db, busy_wait_ms);
  sqlite3_extended_result_codes(db, 1);
  // A file the system lets SQLite open only for reading is refused here rather than at the first
  // write.
  if (writable && sqlite3_db_readonly(db, "main") == 1)
    throw archive_error("the archive " + where + " is read-only");
  archive->migrate(writable);
  if (writable) archive->check_writable();
  return archive;
}

void tape_archive::migrate(bool writable) {
  sqlite_statement version(db_, "PRAGMA user_version", where_);
  version.step();
  const int found = static_cast<int>(version.column_int(0));
  version.reset();
  // A newer schema is refused even for reading, since its tables cannot be assumed.
  if (found > schema_version)
    throw archive_error("the archive " + where_ + " was written by a newer ejscope (schema " +
                        std::to_string(found) + "; this one reads up to " + std::to_string(schema_version) + ")");
  // user_version 0 with any object in sqlite_master is a database of another kind; a newly created
  // archive file has none.
  if (found == 0) {
    sqlite_statement tables(db_, "SELECT count(*) FROM sqlite_master", where_);
    tables.step();
    if (tables.column_int(0) != 0)
      throw archive_error("the archive " + where_ + " is an SQLite database of another program");
  }
  if (found == schema_version) return;
  // A read-only open cannot migrate, so the message tells a file that holds nothing yet from one
  // that needs an upgrade.
  if (!writable)
    throw archive_error("the archive " + where_ + (found == 0 ? " holds no archive yet" : " needs an upgrade; open it for writing once"));
  // BEGIN IMMEDIATE takes the write lock before the steps run, and every step from found up to
  // schema_version - 1 runs in the same transaction as the new user_version, so a failure leaves
  // the file at its old version.
  sqlite_execute(db_, "BEGIN IMMEDIATE", where_);
  try {
    for (int step = found; step < schema_version; ++step) sqlite_execute(db_, schema_migrations()[step], where_);
    // The version is a pragma value: it cannot be bound, and it is this program's own constant.
    sqlite_execute(db_, ("PRAGMA user_version = " + std::to_string(schema_version)).c_str(), where_);
    sqlite_execute(db_, "COMMIT", where_);
  } catch (...) {
    // The rollback's own result is ignored so that the original exception is the one that
    // propagates.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void tape_archive::check_writable() {
  // Switching to WAL is kept in the file, so later opens find it already set.
  sqlite_statement wal(db_, "PRAGMA journal_mode = WAL", where_);
  wal.step();
  wal.reset();
  // Taking the write lock once now tells a locked file before the request, not after it.
  sqlite_execute(db_, "BEGIN IMMEDIATE", where_);
  sqlite_execute(db_, "ROLLBACK", where_);
}

// Inserts the pair if it is absent, then reads its id, so a pair already present gives the
// existing row's id; store calls it inside its transaction.
std::int64_t tape_archive::register_id(const archive_document& doc) {
  sqlite_statement insert(db_,
                          "INSERT INTO registers(fiscal_number, factory_number) VALUES (?1, ?2) "
                          "ON CONFLICT(fiscal_number, factory_number) DO NOTHING",
                          where_);
  insert.bind_text(1, doc.fiscal_number).bind_text(2, doc.factory_number);
  insert.step();
  sqlite_statement select(db_, "SELECT id FROM registers WHERE fiscal_number = ?1 AND factory_number = ?2", where_);
  select.bind_text(1, doc.fiscal_number).bind_text(2, doc.factory_number);
  select.step();
  return select.column_int(0);
}

store_report tape_archive::store(const std::vector<archive_document>& documents, const register_header* header) {
  store_report report;
  // An empty batch returns an empty report without starting a transaction.
  if (documents.empty()) return report;
  sqlite_execute(db_, "BEGIN IMMEDIATE", where_);
  try {
    sqlite_statement versions(db_,
                              "SELECT version, xml FROM documents WHERE register_id = ?1 AND kind = ?2 AND number = ?3",
                              where_);
    sqlite_statement insert(db_,
                            "INSERT INTO documents(register_id, kind, number, version, di, moment, type, sum, xml, "
                            "stored_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                            where_);
    sqlite_statement set_header(db_, "UPDATE registers SET header = ?1, header_last = ?2 WHERE id = ?3", where_);
    const std::string now = utc_now();
    std::string last_fn, last_zn;
    std::int64_t id = 0;
    for (const archive_document& doc : documents) {
      // The register id is looked up again only when the issuer pair differs from the previous
      // document's, and the header, when given, is rewritten on each such change.
      if (id == 0 || doc.fiscal_number != last_fn || doc.factory_number != last_zn) {
        id = register_id(doc);
        last_fn = doc.fiscal_number;
        last_zn = doc.factory_number;
        if (header != nullptr) {
          set_header.bind_blob(1, packed_lines(header->lines)).bind(2, header->last).bind(3, id);
          set_header.step();
          set_header.reset();
        }
      }
      // Every stored version of the number is scanned: the next version is one past the highest,
      // and the same text at any version makes the document unchanged.
      versions.bind(1, id).bind(2, kind_digit(doc.kind)).bind(3, doc.number);
      std::int64_t next_version = 0;
      bool same = false;
      while (versions.step()) {
        next_version = std::max(next_version, versions.column_int(0) + 1);
        if (versions.column_text(1) == doc.text) same = true;
      }
      versions.reset();
      if (same) {
        ++report.unchanged;
        continue;
      }
      insert.bind(1, id).bind(2, kind_digit(doc.kind)).bind(3, doc.number).bind(4, next_version).bind(5, doc.di);
      insert.bind_text(6, doc.moment).bind_text(7, doc.type).bind(8, doc.sum).bind_blob(9, doc.text);
      insert.bind_text(10, now);
      insert.step();
      insert.reset();
      // Version 0 means a number not held before. A later version means a different text arrived
      // for a held number: it is stored and reported as a conflict, while readers keep taking
      // version 0.
      if (next_version == 0) {
        ++report.added;
      } else {
        report.conflicts.push_back({doc.fiscal_number, doc.factory_number, doc.kind, doc.number});
      }
    }
    sqlite_execute(db_, "COMMIT", where_);
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return report;
}

std::vector<std::int32_t> tape_archive::held_numbers(const register_key& key, number_kind kind, std::int32_t first,
                                                     std::int32_t last) const {
  // DISTINCT keeps one entry per number when several versions or matching registers hold it.
  sqlite_statement s(db_,
                     std::string("SELECT DISTINCT d.number FROM documents d JOIN registers r ON r.id = d.register_id "
                                 "WHERE") + register_match +
                         "AND d.kind = ?3 AND d.number BETWEEN ?4 AND ?5 ORDER BY d.number",
                     where_);
  bind_key(s, key);
  s.bind(3, kind_digit(kind)).bind(4, first).bind(5, last);
  std::vector<std::int32_t> numbers;
  while (s.step()) numbers.push_back(static_cast<std::int32_t>(s.column_int(0)));
  return numbers;
}

std::optional<std::string> tape_archive::held_text(const register_key& key, number_kind kind, std::int32_t number) const {
  // Only version 0 is read, and among several matching registers the lowest id wins.
  sqlite_statement s(db_,
                     std::string("SELECT d.xml FROM documents d JOIN registers r ON r.id = d.register_id WHERE") +
                         register_match + "AND d.kind = ?3 AND d.number = ?4 AND d.version = 0 ORDER BY r.id LIMIT 1",
                     where_);
  bind_key(s, key);
  s.bind(3, kind_digit(kind)).bind(4, number);
  if (!s.step()) return std::nullopt;
  return s.column_text(0);
}

std::vector<archive_document> tape_archive::documents(const register_key& key, number_kind kind, std::int32_t first,
                                                      std::int32_t last) const {
  sqlite_statement s(db_,
                     std::string("SELECT r.fiscal_number, r.factory_number, d.number, d.di, d.moment, d.type, d.sum, "
                                 "d.xml FROM documents d JOIN registers r ON r.id = d.register_id WHERE") +
                         register_match +
                         "AND d.kind = ?3 AND d.number BETWEEN ?4 AND ?5 AND d.version = 0 ORDER BY d.number, r.id",
                     where_);
  bind_key(s, key);
  s.bind(3, kind_digit(kind)).bind(4, first).bind(5, last);
  return read_documents(s, kind);
}

std::vector<archive_document> tape_archive::documents_in_period(const register_key& key, number_kind kind,
                                                                const std::string& from, const std::string& to) const {
  sqlite_statement s(db_,
                     std::string("SELECT r.fiscal_number, r.factory_number, d.number, d.di, d.moment, d.type, d.sum, "
                                 "d.xml FROM documents d JOIN registers r ON r.id = d.register_id WHERE") +
                         register_match +
                         "AND d.kind = ?3 AND d.moment >= ?4 AND d.moment <= ?5 AND d.moment <> '' AND d.version = 0 "
                         "ORDER BY d.number, r.id",
                     where_);
  bind_key(s, key);
  // from and to are minutes; ":00" and ":59" stretch them over the seconds of stored moments,
  // which compare as text because the ISO form has a fixed width.
  s.bind(3, kind_digit(kind)).bind_text(4, from + ":00").bind_text(5, to + ":59");
  return read_documents(s, kind);
}

// Relies on the query ordering by number and then register id, so rows with the same number are
// adjacent and the lowest register id comes first.
std::vector<archive_document> tape_archive::read_documents(sqlite_statement& s, number_kind kind) const {
  std::vector<archive_document> out;
  while (s.step()) {
    archive_document doc;
    doc.fiscal_number = s.column_text(0);
    doc.factory_number = s.column_text(1);
    doc.kind = kind;
    doc.number = static_cast<std::int32_t>(s.column_int(2));
    doc.di = s.column_int(3);
    doc.moment = s.column_text(4);
    doc.type = s.column_text(5);
    doc.sum = s.column_int(6);
    doc.text = s.column_text(7);
    // Of a number held for two registers that share the key, the first register's text is taken.
    if (!out.empty() && out.back().number == doc.number) continue;
    out.push_back(std::move(doc));
  }
  return out;
}

std::optional<std::pair<std::int32_t, std::int32_t>> tape_archive::receipts_in_period(const register_key& key,
                                                                                      const std::string& from,
                                                                                      const std::string& to) const {
  sqlite_statement s(db_,
                     std::string("SELECT min(d.number), max(d.number) FROM documents d JOIN registers r ON r.id = "
                                 "d.register_id WHERE") +
                         register_match + "AND d.kind = ?3 AND d.moment >= ?4 AND d.moment <= ?5 AND d.moment <> ''",
                     where_);
  bind_key(s, key);
  s.bind(3, kind_digit(number_kind::receipt)).bind_text(4, from + ":00").bind_text(5, to + ":59");
  // min over no rows is NULL, which column_text reads as empty, so a period without dated receipts
  // gives none.
  if (!s.step() || s.column_text(0).empty()) return std::nullopt;
  return std::make_pair(static_cast<std::int32_t>(s.column_int(0)), static_cast<std::int32_t>(s.column_int(1)));
}

std::string tape_archive::moment_of(const register_key& key, number_kind kind, std::int32_t number) const {
  sqlite_statement s(db_,
                     std::string("SELECT d.moment FROM documents d JOIN registers r ON r.id = d.register_id WHERE") +
                         register_match + "AND d.kind = ?3 AND d.number = ?4 AND d.version = 0 ORDER BY r.id LIMIT 1",
                     where_);
  bind_key(s, key);
  s.bind(3, kind_digit(kind)).bind(4, number);
  // An empty string when no version-0 document holds the number.
  return s.step() ? s.column_text(0) : std::string();
}

std::optional<register_header> tape_archive::header(const register_key& key) const {
  // Only registers with a stored header are considered, the lowest id first.
  sqlite_statement s(db_,
                     std::string("SELECT r.header, r.header_last FROM registers r WHERE") + register_match +
                         "AND length(r.header) > 0 ORDER BY r.id LIMIT 1",
                     where_);
  bind_key(s, key);
  if (!s.step()) return std::nullopt;
  register_header h;
  h.lines = unpacked_lines(s.column_text(0));
  const std::int64_t last = s.column_int(1);
  // A stored last index outside the unpacked lines falls back to 0: last 5 with three lines gives
  // 0.
  h.last = last < 0 || last >= static_cast<std::int64_t>(h.lines.size()) ? 0 : static_cast<int>(last);
  return h;
}

std::vector<kind_summary> tape_archive::summaries(const register_key& key) const {
  // The ordering puts each register and kind in one run, so one summary is made per run.
  sqlite_statement s(db_,
                     std::string("SELECT r.fiscal_number, r.factory_number, d.kind, d.number, d.version, d.moment "
                                 "FROM documents d JOIN registers r ON r.id = d.register_id WHERE") +
                         register_match + "ORDER BY r.fiscal_number, r.factory_number, d.kind, d.number, d.version",
                     where_);
  bind_key(s, key);
  std::vector<kind_summary> out;
  std::vector<std::int32_t> numbers;
  // Attaches the gaps of the collected version-0 numbers to the summary just finished, before a
  // new one starts and once after the last row.
  auto finish = [&] {
    if (!out.empty()) out.back().gaps = number_gaps(numbers);
    numbers.clear();
  };
  while (s.step()) {
    const std::string fn = s.column_text(0), zn = s.column_text(1);
    const number_kind kind = static_cast<number_kind>(s.column_int(2));
    const auto number = static_cast<std::int32_t>(s.column_int(3));
    const std::string moment = s.column_text(5);
    if (out.empty() || out.back().fiscal_number != fn || out.back().factory_number != zn || out.back().kind != kind) {
      finish();
      kind_summary k;
      k.fiscal_number = fn;
      k.factory_number = zn;
      k.kind = kind;
      k.first_number = number;
      // first_number and first_moment come from the run's first row, the lowest number held for
      // that register and kind.
      k.first_moment = moment;
      out.push_back(std::move(k));
    }
    kind_summary& k = out.back();
    // Rows of a later version only count as conflicts; they add nothing to count, last_number or
    // the gap list.
    if (s.column_int(4) != 0) {
      ++k.conflicts;
      continue;
    }
    ++k.count;
    k.last_number = number;
    k.last_moment = moment;
    numbers.push_back(number);
  }
  finish();
  return out;
}

std::int64_t tape_archive::count(const register_key& key) const {
  // Only version 0 is counted, so a number with several versions counts once per register.
  sqlite_statement s(db_,
                     std::string("SELECT count(*) FROM documents d JOIN registers r ON r.id = d.register_id WHERE") +
                         register_match + "AND d.version = 0",
                     where_);
  bind_key(s, key);
  s.step();
  return s.column_int(0);
}

std::optional<archived_place> tape_archive::newest(const register_key& key, std::optional<number_kind> kind) const {
  sqlite_statement s(db_,
                     std::string("SELECT d.kind, d.number, d.di, d.moment FROM documents d JOIN registers r ON r.id = "
                                 "d.register_id WHERE") +
                         register_match + "AND (?3 < 0 OR d.kind = ?3) AND d.version = 0 ORDER BY d.di DESC, d.id DESC "
                                          "LIMIT 1",
                     where_);
  bind_key(s, key);
  // -1 in ?3 matches every kind; documents with equal DI go to the row stored last.
  s.bind(3, kind ? kind_digit(*kind) : -1);
  if (!s.step()) return std::nullopt;
  return archived_place{static_cast<number_kind>(s.column_int(0)), static_cast<std::int32_t>(s.column_int(1)), s.column_int(2),
                        s.column_text(3)};
}

std::int64_t tape_archive::held_between(const register_key& key, std::int64_t after, std::int64_t upto) const {
  // Counts distinct DIs in (after, upto]: with after 100 and upto 110 it can reach 10, and a DI
  // held by several versions counts once.
  sqlite_statement s(db_,
                     std::string("SELECT count(DISTINCT d.di) FROM documents d JOIN registers r ON r.id = "
                                 "d.register_id WHERE") +
                         register_match + "AND d.di > ?3 AND d.di <= ?4",
                     where_);
  bind_key(s, key);
  s.bind(3, after).bind(4, upto);
  s.step();
  return s.column_int(0);
}

}  // namespace ejscope
