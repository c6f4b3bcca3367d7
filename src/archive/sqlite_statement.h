#pragma once
// A prepared SQLite statement: every value goes in through a bind, never
// into the SQL text. Failures are raised as archive_error naming the file.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ejscope {

// A failure of the archive file, with a message fit to show the user (UTF-8).
class archive_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class sqlite_statement {
 public:
  // `where` names the file in messages.
  sqlite_statement(sqlite3* db, std::string_view sql, const std::string& where);
  ~sqlite_statement();
  sqlite_statement(const sqlite_statement&) = delete;
  sqlite_statement& operator=(const sqlite_statement&) = delete;

  // Parameters count from 1.
  sqlite_statement& bind(int index, std::int64_t value);
  sqlite_statement& bind_text(int index, std::string_view value);
  sqlite_statement& bind_blob(int index, std::string_view value);

  // True while a row is there; false once the statement is done.
  bool step();
  // Ready for new bindings.
  void reset();

  std::int64_t column_int(int index) const;
  std::string column_text(int index) const;  // a text or a blob column, byte for byte

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  std::string where_;
};

// Runs SQL without parameters (schema, transactions); raises archive_error.
void sqlite_execute(sqlite3* db, const char* sql, const std::string& where);

// The message of a failed SQLite call for the user: the file, then what
// happened in plain words for the cases a user can act on.
std::string sqlite_failure(sqlite3* db, int code, const std::string& where);

}  // namespace ejscope
