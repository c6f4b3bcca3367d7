#pragma once
// The message box of every test: records each text with its caption and
// answers every question with `answer`.
#include <string>
#include <utility>
#include <vector>

#include "link/platform.h"

namespace ejscope::testing {

class recording_message_box : public message_box {
 public:
  void show(const std::string& text, const std::string& caption = {}) override {
    shown.emplace_back(text, caption);
  }
  bool ask_yes_no(const std::string& text, const std::string& caption) override {
    asked.emplace_back(text, caption);
    return answer;
  }
  // The texts shown, in order, without their captions.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& m : shown) out.push_back(m.first);
    return out;
  }
  std::vector<std::string> questions() const {
    std::vector<std::string> out;
    for (const auto& m : asked) out.push_back(m.first);
    return out;
  }

  bool answer = true;
  std::vector<std::pair<std::string, std::string>> shown;  // (text, caption)
  std::vector<std::pair<std::string, std::string>> asked;  // (text, caption)
};

}  // namespace ejscope::testing
