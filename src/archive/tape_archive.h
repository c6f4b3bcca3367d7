#pragma once
// The tape archive: one SQLite file holding, per register, every complete
// document the requests walked, with its exact XML text. The command line
// and the desktop share it through this class; it has no toolkit.
//
// The file is versioned (PRAGMA user_version) and migrated forward on
// opening, runs in WAL mode, and is created readable by its owner only. Each
// store() is one transaction: a crash or a kill leaves all of its documents
// or none. A text stored again unchanged changes nothing; a different text
// under the same register, kind and number is kept beside the first one and
// reported as a conflict. Every value reaches SQL through a bind.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_document.h"
#include "archive/sqlite_statement.h"
#include "render/document_header.h"

struct sqlite3;

namespace ejscope {

// Which register: a fiscal number, a factory number or both (UTF-8); an
// empty part matches any.
struct register_key {
  std::string fiscal_number;
  std::string factory_number;
};

// A document that came again with a text other than the one archived.
struct archive_conflict {
  std::string fiscal_number, factory_number;
  number_kind kind = number_kind::receipt;
  std::int32_t number = 0;
};

struct store_report {
  int added = 0;      // documents not held before
  int unchanged = 0;  // documents held with the same text
  std::vector<archive_conflict> conflicts;  // kept beside the first text
};

// A run of numbers [first, last].
struct number_run {
  std::int32_t first = 0;
  std::int32_t last = 0;
  bool operator==(const number_run&) const = default;
};

// One kind of document of one register, as `archive list` shows it.
struct kind_summary {
  std::string fiscal_number, factory_number;
  number_kind kind = number_kind::receipt;
  std::int64_t count = 0;
  std::int32_t first_number = 0, last_number = 0;
  std::string first_moment, last_moment;
  std::vector<number_run> gaps;  // numbers between the first and the last that the archive lacks
  std::int64_t conflicts = 0;    // later texts kept beside a first one
};

// Where a held document stands on the register's tape.
struct archived_place {
  number_kind kind = number_kind::receipt;
  std::int32_t number = 0;
  std::int64_t di = 0;
  std::string moment;
};

class tape_archive {
 public:
  enum class access { read_write, read_only };

  // The schema this program writes; a file of a higher version is refused.
  static constexpr int schema_version = 1;
  // How long a statement waits for another process's lock.
  static constexpr int busy_wait_ms = 1000;

  // Opens the archive, creating it (mode 0600) for read_write when absent,
  // migrating an older schema forward. For read_write it also checks that
  // the file can be written now (not read-only, not locked by another
  // process). Raises archive_error with a message for the user.
  static std::unique_ptr<tape_archive> open(const std::filesystem::path& path, access mode);
  ~tape_archive();
  tape_archive(const tape_archive&) = delete;
  tape_archive& operator=(const tape_archive&) = delete;

  const std::string& path_text() const { return where_; }

  // Stores the documents in one transaction (rolled back on any failure,
  // which is raised as archive_error). The header lines, when given, become
  // the registers' header for renderings from the archive.
  store_report store(const std::vector<archive_document>& documents, const register_header* header = nullptr);

  // The numbers of the kind the archive holds for the register in [first, last], ascending.
  std::vector<std::int32_t> held_numbers(const register_key& key, number_kind kind, std::int32_t first,
                                         std::int32_t last) const;
  // The first text archived under that number, or none.
  std::optional<std::string> held_text(const register_key& key, number_kind kind, std::int32_t number) const;
  // The records of [first, last] of the kind (the first text of each number), ascending by number.
  std::vector<archive_document> documents(const register_key& key, number_kind kind, std::int32_t first,
                                          std::int32_t last) const;
  // The records of the kind dated, to the minute, in [from, to] (both
  // "YYYY-MM-DDThh:mm"), ascending by number.
  std::vector<archive_document> documents_in_period(const register_key& key, number_kind kind, const std::string& from,
                                                    const std::string& to) const;
  // The smallest and largest receipt number of the receipts whose date and
  // time, to the minute, lie in [from, to] (both "YYYY-MM-DDThh:mm").
  std::optional<std::pair<std::int32_t, std::int32_t>> receipts_in_period(const register_key& key,
                                                                          const std::string& from,
                                                                          const std::string& to) const;
  // The date and time of a document held, or empty.
  std::string moment_of(const register_key& key, number_kind kind, std::int32_t number) const;
  // The header stored for the register (none when no request stored one).
  std::optional<register_header> header(const register_key& key) const;
  // Per register and kind, ordered by fiscal and factory number.
  std::vector<kind_summary> summaries(const register_key& key = {}) const;
  // Every document of the register the archive holds (first texts).
  std::int64_t count(const register_key& key) const;
  // The held document of the kind with the highest DI (of any kind when
  // kind is none); none when the archive holds none of the register.
  std::optional<archived_place> newest(const register_key& key, std::optional<number_kind> kind) const;
  // How many documents of any kind with DI in (after, upto] are held.
  std::int64_t held_between(const register_key& key, std::int64_t after, std::int64_t upto) const;

 private:
  tape_archive(sqlite3* db, std::string where);
  std::vector<archive_document> read_documents(sqlite_statement& s, number_kind kind) const;
  void migrate(bool writable);
  void check_writable();
  std::int64_t register_id(const archive_document& doc);

  sqlite3* db_;
  std::string where_;
};

// The gaps in ascending numbers: the runs between neighbours that are missing.
std::vector<number_run> number_gaps(const std::vector<std::int32_t>& ascending);

}  // namespace ejscope
