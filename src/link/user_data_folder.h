#pragma once
// The user's data folder of the desktop application: where it keeps
// ejscope.ini, temp.xml, error.log and the rest of its files when it is
// started from the desktop's menu rather than from a terminal.
#include <filesystem>
#include <string>

namespace ejscope {

// $XDG_DATA_HOME/ejscope, or $HOME/.local/share/ejscope when XDG_DATA_HOME is
// unset, empty or relative (such a value is to be ignored). Null stands for
// an unset variable. Empty when neither gives an absolute folder.
std::filesystem::path user_data_folder(const char* xdg_data_home, const char* home);

struct prepared_folder {
  std::filesystem::path folder;
  std::string problem;  // empty: the folder exists and is a folder
};

// user_data_folder(), created (owner-only, with missing parents) when it does
// not exist yet; a file in its place or a folder that cannot be made is a
// problem, never a success.
prepared_folder prepare_user_data_folder(const char* xdg_data_home, const char* home);

}  // namespace ejscope
