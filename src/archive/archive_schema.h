#pragma once
// The archive's schema as steps: step k takes a file of schema version k to
// version k + 1 (step 0 creates the tables in an empty file). A new version
// adds a step; files of every older version are migrated in order.
#include <span>

namespace ejscope {

std::span<const char* const> schema_migrations();

}  // namespace ejscope
