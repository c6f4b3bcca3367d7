#include "archive/archive_schema.h"

namespace ejscope {

namespace {

// Version 1. documents.version 0 is the first text archived under a number,
// 1, 2 ... later texts that differed from it; xml is the text's exact bytes.
constexpr const char* const version_1 =
    "CREATE TABLE registers ("
    "  id INTEGER PRIMARY KEY,"
    "  fiscal_number TEXT NOT NULL,"
    "  factory_number TEXT NOT NULL,"
    "  header BLOB NOT NULL DEFAULT '',"
    "  header_last INTEGER NOT NULL DEFAULT 0,"
    "  UNIQUE (fiscal_number, factory_number));"
    "CREATE TABLE documents ("
    "  id INTEGER PRIMARY KEY,"
    "  register_id INTEGER NOT NULL REFERENCES registers(id),"
    "  kind INTEGER NOT NULL,"
    "  number INTEGER NOT NULL,"
    "  version INTEGER NOT NULL,"
    "  di INTEGER NOT NULL,"
    "  moment TEXT NOT NULL,"
    "  type TEXT NOT NULL,"
    "  sum INTEGER NOT NULL,"
    "  xml BLOB NOT NULL,"
    "  stored_at TEXT NOT NULL,"
    "  UNIQUE (register_id, kind, number, version));"
    "CREATE INDEX documents_by_moment ON documents (register_id, kind, moment);";

constexpr const char* const steps[] = {version_1};

}  // namespace

std::span<const char* const> schema_migrations() { return steps; }

}  // namespace ejscope
