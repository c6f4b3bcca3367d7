// The desktop application's data folder: which folder the environment names,
// and that preparing it creates what is missing, keeps what is there and
// reports a folder it cannot have.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "link/user_data_folder.h"
#include "support/temp_folder.h"

namespace ejscope {
namespace {

using testing::temp_folder;

// One environment: the XDG_DATA_HOME and HOME values passed in, and the folder user_data_folder
// must return.
struct folder_case {
  const char* name;
  const char* xdg_data_home;  // null: unset
  const char* home;
  const char* folder;  // empty: none
};

// An absolute, non-empty XDG_DATA_HOME wins and gets "ejscope" appended. Otherwise an absolute
// HOME gives HOME/.local/share/ejscope. A relative or empty value counts as unset, and with
// neither usable the result is an empty path.
TEST(UserDataFolder, FromTheEnvironment) {
  const folder_case cases[] = {
      {"xdg set", "/data/u", "/home/u", "/data/u/ejscope"},
      {"xdg set, home unset", "/data/u", nullptr, "/data/u/ejscope"},
      {"xdg unset", nullptr, "/home/u", "/home/u/.local/share/ejscope"},
      {"xdg empty", "", "/home/u", "/home/u/.local/share/ejscope"},
      {"xdg relative is ignored", "data", "/home/u", "/home/u/.local/share/ejscope"},
      {"both unset", nullptr, nullptr, ""},
      {"home relative", nullptr, "u", ""},
      {"home empty", "", "", ""},
  };
  for (const folder_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(user_data_folder(c.xdg_data_home, c.home), std::filesystem::path(c.folder));
  }
}

// Comparing only the permission bits, the new folder must give the owner read, write and search
// and give group and others nothing.
TEST(UserDataFolder, MissingFolderIsCreatedWithItsParentsForTheOwnerOnly) {
  temp_folder home;
  const prepared_folder prepared = prepare_user_data_folder(nullptr, home.path().c_str());
  EXPECT_EQ(prepared.problem, "");
  EXPECT_EQ(prepared.folder, home.path() / ".local/share/ejscope");
  EXPECT_TRUE(std::filesystem::is_directory(prepared.folder));
  EXPECT_EQ(std::filesystem::status(prepared.folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

// With an absolute XDG_DATA_HOME, HOME is never consulted. The existing folder is returned as it
// is, with its file unchanged and its permissions not reset.
TEST(UserDataFolder, ExistingFolderIsKeptWithItsFiles) {
  temp_folder data;
  std::filesystem::create_directory(data.file("ejscope"));
  data.put("ejscope/ejscope.ini", "[Connection]\r\n");
  const auto before = std::filesystem::status(data.file("ejscope")).permissions();
  const prepared_folder prepared = prepare_user_data_folder(data.path().c_str(), "/nonexistent-home");
  EXPECT_EQ(prepared.problem, "");
  EXPECT_EQ(prepared.folder, data.file("ejscope"));
  EXPECT_EQ(data.take("ejscope/ejscope.ini"), "[Connection]\r\n");
  EXPECT_EQ(std::filesystem::status(prepared.folder).permissions(), before);
}

// A file standing where the folder or one of its parents should be, or no usable environment at
// all, must yield a non-empty problem. The file in the way is left untouched.
TEST(UserDataFolder, AFolderThatCannotBeHadIsAProblem) {
  temp_folder data;
  data.put("ejscope", "a file where the folder belongs");
  data.put("plain", "a file where a parent belongs");
  const std::string in_the_way = data.path().string();
  const std::string parent_is_file = data.file("plain").string();
  for (const char* xdg : {in_the_way.c_str(), parent_is_file.c_str()}) {
    SCOPED_TRACE(xdg);
    EXPECT_NE(prepare_user_data_folder(xdg, nullptr).problem, "");
  }
  EXPECT_EQ(data.take("ejscope"), "a file where the folder belongs");
  EXPECT_NE(prepare_user_data_folder(nullptr, nullptr).problem, "");
}

}  // namespace
}  // namespace ejscope
