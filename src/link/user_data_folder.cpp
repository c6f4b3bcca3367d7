/*
 * Chooses the data folder from XDG_DATA_HOME or HOME and creates it, reporting failures as problem
 * text rather than exceptions.
 */
#include "link/user_data_folder.h"

#include <system_error>

namespace ejscope {

std::filesystem::path user_data_folder(const char* xdg_data_home, const char* home) {
  // A null, empty or relative XDG_DATA_HOME falls through to HOME.
  if (xdg_data_home && std::filesystem::path(xdg_data_home).is_absolute())
    return std::filesystem::path(xdg_data_home) / "ejscope";
  if (home && std::filesystem::path(home).is_absolute())
    return std::filesystem::path(home) / ".local" / "share" / "ejscope";
  return {};
}

prepared_folder prepare_user_data_folder(const char* xdg_data_home, const char* home) {
  prepared_folder result{user_data_folder(xdg_data_home, home), {}};
  if (result.folder.empty()) {
    result.problem = "neither XDG_DATA_HOME nor HOME names an absolute folder";
    return result;
  }
  std::error_code error;
  // The call returns true only for a folder it made, so only a new folder is limited to its owner.
  // A failed permissions call also sets error.
  if (std::filesystem::create_directories(result.folder, error)) {
    // The settings file may hold a register's access password.
    std::filesystem::permissions(result.folder, std::filesystem::perms::owner_all, error);
  }
  if (error) {
    result.problem = "cannot create the folder " + result.folder.string() + ": " + error.message();
  } else if (!std::filesystem::is_directory(result.folder, error)) {
    result.problem = result.folder.string() + " is not a folder";
  }
  return result;
}

}  // namespace ejscope
