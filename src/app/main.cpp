// ejscope-gui: reads its own options before any window exists (so --help and
// --version need no display), then creates the windows once, in their order,
// and runs the event loop until the main window closes.
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "link/user_data_folder.h"
#include "project_version.h"
#include "ui/application.h"

namespace {

// Moves into the user's data folder, made when missing; the problem otherwise.
std::string enter_user_data_folder() {
  const ejscope::prepared_folder prepared =
      ejscope::prepare_user_data_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!prepared.problem.empty()) return prepared.problem;
  std::error_code error;
  std::filesystem::current_path(prepared.folder, error);
  return error ? "cannot work in " + prepared.folder.string() + ": " + error.message() : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App options{
      "ejscope-gui: the desktop application of ejscope. It keeps ejscope.ini, temp.xml and error.log in the "
      "folder it works in: the current folder, or the user's data folder with --data-folder."};
  options.set_version_flag("--version", std::string("ejscope-gui ") + ejscope::project_version);
  bool in_data_folder = false;
  options.add_flag("--data-folder", in_data_folder,
                   "work in $XDG_DATA_HOME/ejscope (default ~/.local/share/ejscope), made when missing; the "
                   "desktop's menu starts the program so");
  // Qt's own options (-platform, -style, ...) are left to QApplication.
  options.allow_extras();
  CLI11_PARSE(options, argc, argv);
  const std::string folder_problem = in_data_folder ? enter_user_data_folder() : std::string();

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ejscope"));
  // Lets the desktop match the windows to the menu entry ejscope.desktop.
  QApplication::setDesktopFileName(QStringLiteral("ejscope"));
  if (!folder_problem.empty()) {
    QMessageBox::critical(nullptr, QStringLiteral("ejscope"),
                          QStringLiteral("The data folder cannot be used: ") + QString::fromStdString(folder_problem));
    return 1;
  }
  ejscope::ui::application windows;
  windows.start();
  return QApplication::exec();
}
