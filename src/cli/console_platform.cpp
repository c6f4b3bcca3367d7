/*
 * Puts the main window's connection logic on a console. The countdown is drawn on one overwritten
 * line of standard error, message boxes print there and read yes/no from standard input, and
 * Ctrl-C reaches the wait window's abort through a process-wide pointer set while an
 * interrupt_abort lives. console_session builds these pieces around a watched gateway link,
 * applies the options and drives connect and disconnect as the connect button would; finish turns
 * a deadline cut into an exit status.
 */
#include "cli/console_platform.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <istream>
#include <ostream>

#include "window/connection_window_texts.h"
#include "text/cp1251.h"

namespace ejscope::cli {
namespace {

std::string utf8(const std::string& cp1251) { return text::cp1251_to_utf8(cp1251); }

// Read by the signal handler, hence atomic; previous_action keeps the handler to restore.
std::atomic<wait_window*> abort_target{nullptr};
struct sigaction previous_action {};

extern "C" void on_interrupt(int) {
  wait_window* wait = abort_target.load();
  // The first Ctrl-C during a wait requests the abort; with no wait target, or once an abort is
  // pending, the default action is restored and the signal raised again, which ends the program.
  if (wait == nullptr || wait->abort_requested()) {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    return;
  }
  wait->request_abort();
}

// Lowers only A to Z, so the multi-byte answers in ask_yes_no are compared exactly as written.
std::string lower_ascii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return s;
}

}  // namespace

console_wait_window::console_wait_window(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}

void console_wait_window::show() {}

void console_wait_window::hide() {
  if (drawn_) err_ << '\n' << std::flush;
  drawn_ = false;
}

void console_wait_window::set_countdown(const std::string& text) {
  if (!terminal_) return;
  // '\r' returns to the start of the line so each countdown overwrites the last; the trailing
  // blanks cover what a longer previous text left.
  err_ << '\r' << utf8(texts::wait_label()) << ' ' << utf8(text) << "   " << std::flush;
  drawn_ = true;
}

console_message_box::console_message_box(std::ostream& err, std::istream& in, bool assume_yes)
    : err_(err), in_(in), assume_yes_(assume_yes) {}

void console_message_box::show(const std::string& text, const std::string& caption) {
  if (!caption.empty()) err_ << utf8(caption) << ": ";
  err_ << utf8(text) << '\n' << std::flush;
}

bool console_message_box::ask_yes_no(const std::string& text, const std::string& caption) {
  if (!caption.empty()) err_ << utf8(caption) << ": ";
  err_ << utf8(text) << " [y/n] ";
  // With --yes the answer is echoed as "y" so the transcript shows what was chosen, and standard
  // input is never read.
  if (assume_yes_) {
    err_ << "y\n" << std::flush;
    return true;
  }
  err_ << std::flush;
  std::string answer;
  if (!std::getline(in_, answer)) return false;
  answer = lower_ascii(answer);
  return answer == "y" || answer == "yes" || answer == "\xD0\xB4" || answer == "\xD0\x94" ||
         answer == "\xD0\xB4\xD0\xB0" || answer == "\xD0\x94\xD0\x90" || answer == "\xD0\x94\xD0\xB0";
}

interrupt_abort::interrupt_abort(wait_window& wait) {
  abort_target.store(&wait);
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocking wait wakes up and sees the flag
  sigaction(SIGINT, &action, &previous_action);
}

interrupt_abort::~interrupt_abort() {
  sigaction(SIGINT, &previous_action, nullptr);
  abort_target.store(nullptr);
}

void add_connect_options(CLI::App& command, connect_options& options) {
  command.add_option("--host", options.host, "gateway host name or address")->required();
  command.add_option("--port", options.port, "gateway port (default: 34950 Datecs, 34951 Kelvora)");
  command.add_option("--protocol", options.protocol, "register protocol")
      ->required()
      ->check(CLI::IsMember({"datecs", "kelvora"}));
  command.add_option("--id", options.id, "register identifier: device identifier or fiscal number")->required();
  command.add_option("--id-kind", options.id_kind, "kind of identifier (default: fiscal)")
      ->check(CLI::IsMember({"dev", "fiscal"}));
  command.add_option("--timeout-scale", options.timeout_scale, "divide every time-out and pause by this factor")
      ->check(CLI::Range(1, 1000000));
  command.add_option("--reply-wait", options.reply_wait,
                     "give up every wait for a reply after this many seconds (default: the protocol's own)")
      ->check(CLI::Range(1, max_wait_seconds));
  command.add_option("--deadline", options.deadline, "end the whole command after this many seconds")
      ->check(CLI::Range(1, max_wait_seconds));
  command.add_flag("--verbose", options.verbose, "tell every exchange asked again on standard error");
}

// Members are built in declaration order, in which core_ comes last, so the link, view, wait
// window, message box and time-outs it refers to already exist.
console_session::console_session(const connect_options& options, std::ostream& err, std::istream& in,
                                 bool assume_yes)
    : options_(options),
      timeouts_(timeouts{}.scaled(options.timeout_scale)),
      err_(err),
      wait_lines_(err),
      wait_(err, ::isatty(STDERR_FILENO) == 1),
      messages_(err, in, assume_yes),
      core_(link_, view_, wait_, messages_, timeouts_) {
  watched_link& link = link_;
  // reply_wait 0 gives a cap of 0 ms, which connect_options documents as the protocols' own waits;
  // a deadline is set only when one was given.
  link.set_reply_cap_ms(1000LL * options_.reply_wait);
  if (options_.deadline > 0)
    link.set_deadline(watched_link::steady::now() + std::chrono::seconds(options_.deadline));
  // A terminal shows the countdown; elsewhere the long waits are told in lines.
  if (::isatty(STDERR_FILENO) != 1) link.set_reporter(&wait_lines_, timeouts_.quiet_report_ms);
  if (options_.verbose) {
    // The listener keeps a reference to err, which must outlive the session.
    core_.session.retries().set_listener([&err](const std::string& what) { err << "ejscope: retry: " << what << '\n'; });
  }
  connection_window& logic = core_.logic;
  // start comes first, then the choices as the controls would set them; id kind "dev" is index 0
  // and anything else 1, and the UTF-8 identifier is passed in windows-1251.
  logic.start();
  logic.choose_protocol(options_.protocol == "kelvora" ? protocol::kelvora : protocol::datecs);
  logic.choose_identifier_kind(options_.id_kind == "dev" ? 0 : 1);
  logic.edit_address(options_.host);
  logic.edit_identifier(text::utf8_to_cp1251(options_.id));
  logic.set_port_override(options_.port);
}

bool console_session::connect() {
  // Ctrl-C aborts the connection's waits only while this guard lives; on an existing connection
  // nothing is toggled and the result is true.
  interrupt_abort ctrl_c(wait_);
  if (core_.logic.state() != connection_state::connected) core_.logic.toggle_connection();
  return core_.logic.state() == connection_state::connected;
}

void console_session::disconnect() {
  if (core_.logic.state() == connection_state::connected) core_.logic.toggle_connection();
  link_.close();
}

int console_session::finish(int status) {
  // Read before disconnecting; with a cut, status 1 stays 1 and any other becomes 2, so finish(0)
  // after the deadline gives 2.
  const bool cut = link_.cut_by_deadline();
  disconnect();
  if (!cut) return status;
  err_ << "ejscope: the deadline of " << options_.deadline
       << " s passed before the command ended; what did not arrive whole is not kept\n"
       << std::flush;
  return status == 1 ? 1 : 2;
}

}  // namespace ejscope::cli
