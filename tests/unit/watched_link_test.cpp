// The link that watches the waits for the register: a long silent wait is
// told once with its bound and once when it ends, the cap ends every silent
// wait, the deadline closes the link, and without settings every call
// passes through unchanged.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "link/watched_link.h"
#include "unit/fake_gateway_link.h"

namespace ejscope {
namespace {

// A register that stays silent: each wait sleeps its whole slice unless
// bytes are queued; the slices asked for are kept.
class silent_line : public testing::fake_gateway_link {
 public:
  bool wait_readable(int ms) override {
    slices.push_back(ms);
    if (pending_reads() > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return false;
  }
  std::vector<int> slices;
};

struct told_waits final : wait_reporter {
  void wait_long(long long up_to_ms) override {
    events.emplace_back("long");
    up_to = up_to_ms;
  }
  void wait_over(long long waited_ms, bool answered) override {
    events.emplace_back(answered ? "answered" : "given up");
    waited = waited_ms;
  }
  std::vector<std::string> events;
  long long up_to = 0;
  long long waited = 0;
};

class WatchedLink : public ::testing::Test {
 protected:
  void SetUp() override { link.open(); }
  void send() { link.write("?", 1); }

  silent_line line;
  watched_link link{line};
  told_waits told;
};

TEST_F(WatchedLink, ALongSilentWaitIsToldWithItsBoundAndItsEnd) {
  link.set_reporter(&told, 20);
  send();
  link.expect_reply(80);
  EXPECT_FALSE(link.wait_readable(80));
  EXPECT_EQ(told.events, std::vector<std::string>{"long"});
  EXPECT_EQ(told.up_to, 80);
  line.push_read("ok");
  char bytes[4];
  EXPECT_EQ(link.read(bytes, sizeof bytes), 2u);
  EXPECT_EQ(told.events, (std::vector<std::string>{"long", "answered"}));
  EXPECT_GE(told.waited, 80);

  // A wait shorter than the report time is not told, nor is its end.
  send();
  EXPECT_FALSE(link.wait_readable(5));
  send();
  EXPECT_EQ(told.events.size(), 2u);

  // A long wait that the next request gives up ends without an answer.
  EXPECT_FALSE(link.wait_readable(30));
  send();
  EXPECT_EQ(told.events, (std::vector<std::string>{"long", "answered", "long", "given up"}));
}

TEST_F(WatchedLink, TheCapEndsEverySilentWaitUntilTheNextRequest) {
  link.set_reply_cap_ms(30);
  link.set_reporter(&told, 10);
  send();
  link.expect_reply(60000);
  EXPECT_FALSE(link.wait_readable(60000));
  EXPECT_EQ(told.events, (std::vector<std::string>{"long", "given up"}));
  EXPECT_EQ(told.up_to, 30);
  // Capped: the waits that follow only look.
  EXPECT_FALSE(link.wait_readable(60000));
  EXPECT_EQ(line.slices.back(), 0);
  char byte = 0;
  EXPECT_EQ(link.read(&byte, 1), 0u);
  // Bytes that are there are still read.
  line.push_read("x");
  EXPECT_EQ(link.read(&byte, 1), 1u);
  // A new request has its own cap.
  send();
  const std::size_t before = line.slices.size();
  EXPECT_FALSE(link.wait_readable(60000));
  EXPECT_GT(line.slices.size(), before);
  EXPECT_GT(line.slices[before], 0);
  EXPECT_LE(line.slices[before], 30);
}

TEST_F(WatchedLink, TheDeadlineClosesTheLink) {
  link.set_deadline(watched_link::steady::now() + std::chrono::milliseconds(200));
  send();
  EXPECT_TRUE(link.is_open());
  EXPECT_FALSE(link.cut_by_deadline());
  EXPECT_FALSE(link.wait_readable(60000));
  EXPECT_TRUE(link.cut_by_deadline());
  EXPECT_FALSE(link.is_open());
  char byte = 0;
  EXPECT_EQ(link.read(&byte, 1), 0u);
  EXPECT_THROW(send(), link_error);
  EXPECT_THROW(link.open(), link_error);
  EXPECT_EQ(line.writes().size(), 1u);
}

TEST_F(WatchedLink, WithoutSettingsEveryCallPassesThrough) {
  send();
  link.expect_reply(5);
  EXPECT_FALSE(link.wait_readable(7));
  EXPECT_EQ(line.slices, std::vector<int>{7});
  link.set_timeout_ms(1234);
  EXPECT_EQ(line.timeout_ms(), 1234);
  link.close();
  EXPECT_FALSE(line.is_open());
  EXPECT_FALSE(link.cut_by_deadline());
}

}  // namespace
}  // namespace ejscope
