#pragma once
// A tape file read whole into memory for the commands that process it
// offline (render, audit).
#include <string>

#include "tape/tape_text.h"

namespace ejscope::cli {

// The tape's bytes. A file larger than max_tape_bytes or than memory allows
// is refused by its size before it is read; a stream without a size (a
// pipe, a device) once it passes the limit, or at its first zero byte, which
// no XML text holds. Throws std::runtime_error.
tape_text read_tape_file(const std::string& path);

}  // namespace ejscope::cli
