/*
 * Maps the main window's settings to ejscope.ini sections and keys. Each text is read with a
 * default and a byte cap, and callers decide when each reader or writer runs.
 */
#include "window/settings.h"

namespace ejscope {
namespace {

// Byte caps passed to read_text for the address, the "Property" keys and the log file name.
constexpr std::size_t address_limit = 15;
constexpr std::size_t property_limit = 14;
constexpr std::size_t log_name_limit = 299;

}  // namespace

void write_new_settings(const settings_file& file) {
  file.write_text("Connection", "IPAddres", "127.0.0.1");
  file.write_text("Property", "Colvo", "1");
  file.write_text("Property", "ID", "");
}

startup_settings read_startup_settings(const settings_file& file) {
  startup_settings s;
  s.address = file.read_text("Connection", "IPAddres", "", address_limit);
  s.identifier = file.read_text("Property", "ID", "", property_limit);
  // Only the exact text "1" turns the quantity form on. A missing key reads as "" and leaves it
  // off.
  s.show_quantity_form = file.read_text("Property", "Colvo", "", property_limit) == "1";
  return s;
}

first_connect_settings read_first_connect_settings(const settings_file& file) {
  first_connect_settings s;
  s.log = file.read_int("LogFile", "Log", 0);
  // LogName is read only when Log is non-zero, so log_name otherwise stays empty.
  if (s.log != 0) s.log_name = file.read_text("LogFile", "LogName", "ejscope.log", log_name_limit);
  s.reply_attempts = file.read_int("Fiscal Printer", "Reply", 1);
  return s;
}

void write_close_settings(const settings_file& file, const std::string& address,
                          const std::string& identifier) {
  file.write_text("Connection", "IPAddres", address);
  file.write_text("Property", "ID", identifier);
}

std::string read_archive_path(const settings_file& file) {
  // The default "ejscope.db" applies only when the key is absent. The path is capped at 4096
  // bytes.
  return file.read_text("Archive", "Path", "ejscope.db", 4096);
}

}  // namespace ejscope
