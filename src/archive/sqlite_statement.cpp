/*
 * Wraps the SQLite C API so that each failed call throws archive_error with a message from
 * sqlite_failure. A sqlite_statement owns its prepared statement from construction to destruction.
 * Its binds return the statement for chaining, step walks the rows until the statement is done,
 * and reset clears the bindings so the same statement can be bound and run again. The archive's
 * loops rely on this. Text and blob columns are read back as raw bytes, so what goes in through
 * bind_blob comes out byte for byte.
 */
#include "archive/sqlite_statement.h"

#include <sqlite3.h>

namespace ejscope {

std::string sqlite_failure(sqlite3* db, int code, const std::string& where) {
  // Masking with 0xFF maps extended result codes, which the archive switches on, to their primary
  // code, so a busy variant still reads as locked.
  switch (code & 0xFF) {
    case SQLITE_NOTADB:
      return "the archive " + where + " is not an archive (not an SQLite database)";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "the archive " + where + " is locked by another process";
    case SQLITE_READONLY:
      return "the archive " + where + " is read-only";
    case SQLITE_CORRUPT:
      return "the archive " + where + " is damaged (" + sqlite3_errstr(code) + ")";
    case SQLITE_FULL:
      return "the archive " + where + " cannot grow: the disk is full";
    default:
      // Other codes use the connection's own last message when a connection exists, else the
      // generic text for the code.
      return "the archive " + where + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
  }
}

sqlite_statement::sqlite_statement(sqlite3* db, std::string_view sql, const std::string& where)
    : db_(db), where_(where) {
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
  if (rc != SQLITE_OK) {
    // Whatever prepare left is finalized, which is harmless when it is null; the destructor does
    // not run after a constructor throws.
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    throw archive_error(sqlite_failure(db, rc, where));
  }
}

sqlite_statement::~sqlite_statement() { sqlite3_finalize(statement_); }

sqlite_statement& sqlite_statement::bind(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(statement_, index, value);
  if (rc != SQLITE_OK) throw archive_error(sqlite_failure(db_, rc, where_));
  return *this;
}

sqlite_statement& sqlite_statement::bind_text(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
  const int rc = sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) throw archive_error(sqlite_failure(db_, rc, where_));
  return *this;
}

sqlite_statement& sqlite_statement::bind_blob(int index, std::string_view value) {
  // A zero-length blob still binds as a blob, not as NULL.
  const int rc = sqlite3_bind_blob64(statement_, index, value.empty() ? "" : value.data(), value.size(),
                                     SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) throw archive_error(sqlite_failure(db_, rc, where_));
  return *this;
}

bool sqlite_statement::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The statement is reset before throwing, so it can be bound and stepped again later.
  sqlite3_reset(statement_);
  throw archive_error(sqlite_failure(db_, rc, where_));
}

void sqlite_statement::reset() {
  sqlite3_reset(statement_);
  // Clearing the bindings means a parameter that is not bound again is NULL, not the previous
  // value.
  sqlite3_clear_bindings(statement_);
}

std::int64_t sqlite_statement::column_int(int index) const { return sqlite3_column_int64(statement_, index); }

std::string sqlite_statement::column_text(int index) const {
  // Reading through the blob accessor skips any text conversion; a NULL and an empty column both
  // give "", which receipts_in_period uses to spot a NULL minimum.
  const void* data = sqlite3_column_blob(statement_, index);
  const int size = sqlite3_column_bytes(statement_, index);
  if (data == nullptr || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

void sqlite_execute(sqlite3* db, const char* sql, const std::string& where) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw archive_error(sqlite_failure(db, rc, where));
}

}  // namespace ejscope
