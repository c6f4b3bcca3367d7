#pragma once
// The waits for the register told on a console that draws no countdown
// (standard error not a terminal: cron, a script, a pipe): one line when a
// silent wait passes the report time, one when it ends, so that a script can
// tell a slow register from a dead one.
#include <iosfwd>
#include <string>

#include "link/watched_link.h"

namespace ejscope::cli {

class console_wait_lines final : public wait_reporter {
 public:
  explicit console_wait_lines(std::ostream& err) : err_(err) {}
  void wait_long(long long up_to_ms) override;
  void wait_over(long long waited_ms, bool answered) override;

 private:
  std::ostream& err_;
};

// A duration as M:SS, rounded to the nearest second ("2:00", "0:07").
std::string minutes_and_seconds(long long ms);

}  // namespace ejscope::cli
