/*
 * Runs the request window's logic. A request by numbers or by dates assembles documents into an
 * XML text, walks it into the store, commits that request's pending cache entries and renders the
 * display. Each request runs begin_request, then the work, then end_request, and any exception
 * ends in fail_request. Assembly follows packet_mode: either one document at a time against a
 * number cache, or range exchanges against a range cache. Both paths take held archive texts and
 * stay within a byte limit. Pending entries become permanent only after a successful walk.
 */
#include "window/journal_window.h"

#include <fstream>
#include <optional>
#include <string>
#include <stdexcept>

#include "datecs/printer_results.h"
#include "tape/value_conversion.h"
#include "render/render_pass.h"
#include "retrieval/fragment_fetch.h"
#include "retrieval/packet_retry.h"
#include "retrieval/period.h"
#include "retrieval/progress.h"
#include "window/journal_window_texts.h"
#include "audit/tape_audit.h"
#include "retrieval/store_snapshot.h"

namespace ejscope {

namespace {

// Every assembled text starts with these two lines and ends with the closing one. commit_pending
// and audit_held_documents rely on that fixed layout.
const char* const xml_declaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
const char* const envelope_open = "<RQ V=\"1\">";
const char* const envelope_close = "</RQ>";

// The integer of a number field; any other text ends the request.
int field_integer(const std::string& text) {
  // A failed parse throws invalid_argument. fetch_by_numbers catches it as a failed request, and
  // print_range catches it as a message box.
  if (auto v = to_int(text)) return *v;
  throw std::invalid_argument("'" + text + "' is not a valid integer value");
}

std::string joined_numbers(const std::vector<int>& numbers) {
  // For {3, 7, 9} this gives "3, 7, 9"; an empty list gives "".
  std::string out;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i != 0) out += ", ";
    out += std::to_string(numbers[i]);
  }
  return out;
}

}  // namespace

journal_window::journal_window(journal_view& view, message_box& messages,
                                           request_environment env)
    : view_(view), messages_(messages), env_(std::move(env)) {}

void journal_window::start(const std::tm& now) {
  const period_texts p = initial_period(now);
  view_.set_period_texts(p.start_date, p.end_date, p.start_time, p.end_time);
}

// Each activation clears the loaded flag that a successful request by numbers sets.
void journal_window::activate() { store_.loaded = 0; }

void journal_window::choose_document_type() {
  // Only type 0 shows the store's Z-report range; every other type shows the receipt range.
  if (view_.document_type() == 0) {
    view_.set_number_texts(std::to_string(store_.z_no_min), std::to_string(store_.z_no_max));
  } else {
    view_.set_number_texts(std::to_string(store_.receipt_no_min), std::to_string(store_.receipt_no_max));
  }
}

void journal_window::empty_model() {
  // The pending entries are dropped as well as the committed data, so nothing from an unfinished
  // request survives the reset.
  store_.clear();
  walk_.clear();
  caches_.clear();
  walked_documents_.clear();
  z_doc_map_.clear();
  reset_pending();
}

// ---- the requests ----------------------------------------------------------

void journal_window::begin_request() {
  // The previous walk's state is cleared before the main window hides and the attention dialog
  // appears.
  walk_.clear();
  view_.hide_window();
  view_.show_attention(request_texts::attention_caption(), request_texts::phase_loading());
}

void journal_window::end_request() {
  view_.set_progress("");
  view_.hide_attention();
  view_.show_window();
}

void journal_window::fail_request() {
  // The failure lines are appended to whatever display_ already holds, not to a cleared display.
  reset_pending();  // nothing of this request reached the model whole
  outcome_ = request_outcome::failed;
  display_.append(request_texts::failure_structure());
  display_.append(request_texts::failure_try_other());
  view_.display_changed(display_);
  if (!incomplete_.empty()) view_.incomplete_documents(incomplete_);
}

void journal_window::fetch_by_numbers() {
  begin_request();
  try {
    const int first = field_integer(view_.first_text());
    const int last = field_integer(view_.last_text());
    request_first_ = first;
    request_last_ = last;
    // The outcome stays rejected unless the range is valid. For example, 0..5 and 5..3 each show a
    // message and fetch nothing, while 3..3 is accepted.
    const number_kind kind = numbers_counted(view_.document_type());
    bool made = false;
    outcome_ = request_outcome::rejected;
    if (first <= 0) {
      messages_.show(request_texts::first_not_positive());
    } else if (last < first) {
      messages_.show(request_texts::last_before_first());
    } else {
      assemble(first, last, kind);
      store_.loaded = 1;
      made = true;
    }
    if (made) {
      view_.show_attention(request_texts::attention_caption(), request_texts::phase_processing());
      view_.set_progress("");
      // covered_now_ is true only when packet assembly found the whole range already cached. The
      // store already holds those documents, so there is no walk or commit, only a re-render.
      if (!covered_now_) {
        walk_xml(true);
        commit_pending(true);
      }
      render_display();
      outcome_ = request_outcome::done;
      view_.hide_attention();
    }
  } catch (const std::exception&) {
    fail_request();
  }
  end_request();
}

// The four period fields; an empty or half-typed one throws period_error.
journal_window::period_fields journal_window::read_period() const {
  // The dates are read as short dates and the times as hh:mm; read_period's callers catch the
  // throw.
  return {short_date::read(view_.start_date_text()), short_date::read(view_.end_date_text()),
          time_e::read(view_.start_time_text()), time_e::read(view_.end_time_text())};
}

const reply_record* journal_window::ask_period(protocol p, const period_fields& f) {
  // The dates go out as ddmmyy and the times as hhmm, together with the password field's text.
  return env_.commands->interval_output_by_date(p, view_.password_text(), f.start.ddmmyy(),
                                                f.start_time.hhmm(), f.end.ddmmyy(), f.end_time.hhmm());
}

void journal_window::fetch_by_period() {
  begin_request();
  try {
    const period_fields period = read_period();
    outcome_ = request_outcome::rejected;
    // Equal dates are allowed; only a start strictly after the end is rejected.
    if (period.start.after(period.end)) {
      messages_.show(request_texts::end_before_start());
    } else {
      const protocol p = env_.current_protocol();
      const reply_record* r = ask_period(p, period);
      // A broken reply's fields are cut or foreign: its numbers would
      // silently ask another range, so it ends as the register's error.
      const bool usable = !reply_broken(r) && r->count == 2 &&
                          (p == protocol::datecs || r->error_code == "0000");
      if (usable) {
        // The two fields are the first and last receipt numbers of the period. Period requests are
        // not sorted and never record cached ranges.
        const int first = reply_integer(r->fields[0]);
        const int last = reply_integer(r->fields[1]);
        assemble(first, last, number_kind::receipt);
        walk_xml(false);
        commit_pending(false);
        render_display();
        outcome_ = request_outcome::done;
      } else {
        outcome_ = request_outcome::register_error;
        // A register error replaces the whole display. For Kelvora code "0CD0" only, the error
        // line is followed by the contact line.
        display_.clear();
        shown_.clear();
        const std::string code = register_error_code(p, r);
        std::string line = request_texts::register_error_line() + code + " !";
        if (p == protocol::kelvora && code == "0CD0") {
          display_.append(line);
          line = request_texts::contact_acquirer();
        }
        display_.append(line);
        view_.display_changed(display_);
      }
    }
  } catch (const std::exception&) {
    fail_request();
  }
  end_request();
}

// Implementer's choice: for Datecs, whose records carry no error code, the code shown is the driver's status message.
std::string journal_window::register_error_code(protocol p, const reply_record* reply) const {
  // With no reply, Kelvora shows an empty code and Datecs shows the no-reply message.
  if (p == protocol::kelvora) return reply != nullptr ? reply->error_code : std::string();
  if (reply == nullptr) return datecs::first_error_message(result_flag::no_reply);
  return datecs::first_error_message(reply->flags);
}

bool journal_window::look_up_period_numbers() {
  int first = 1;
  int last = 1;
  bool given = false;
  try {
    const protocol p = env_.current_protocol();
    const period_fields period = read_period();
    // There are at most two passes. The second pass runs only when Kelvora reports that the first
    // reply answered another command.
    for (int pass = 0; pass < 2; ++pass) {
      const reply_record* r = ask_period(p, period);
      // A Kelvora error code is shown in a box, and that pass's numbers are not taken.
      if (p == protocol::kelvora && r != nullptr && r->error_code != "0000") {
        messages_.show(request_texts::register_error_box() + r->error_code,
                       request_texts::register_error_box_caption());
      } else if (!reply_broken(r) && r->count == 2) {
        first = reply_integer(r->fields[0]);
        last = reply_integer(r->fields[1]);
        given = true;
      }
      // A Kelvora reply that answered another command is asked once more.
      if (pass == 0 && !(p == protocol::kelvora && env_.commands->kelvora_stale_reply())) break;
    }
  } catch (const std::exception& e) {
    messages_.show(e.what());
    return false;
  }
  // Even when no usable reply came, 1..1 is stored and shown, and the buttons are enabled; only
  // the return value tells the difference. An exception returns false before any of this.
  store_.receipt_no_min = first;
  store_.receipt_no_max = last;
  view_.set_number_texts(std::to_string(first), std::to_string(last));
  view_.set_request_buttons_enabled(true);
  return given;
}

bool journal_window::print_range() {
  if (!messages_.ask_yes_no(request_texts::print_question(), request_texts::print_question_caption()))
    return false;
  try {
    int first = field_integer(view_.first_text());
    int last = field_integer(view_.last_text());
    // For Z-reports with a filled z_doc_map_, the typed Z numbers are mapped to document numbers
    // before printing.
    if (view_.document_type() == 0 && z_doc_map_.has_entries()) {
      first = z_doc_map_.get(first);
      last = z_doc_map_.get(last);
    }
    env_.commands->print_interval(env_.current_protocol(), view_.password_text(), first, last);
  } catch (const std::exception& e) {
    messages_.show(e.what());
    return false;
  }
  return true;
}

// ---- after the assembly ------------------------------------------------------

void journal_window::walk_xml(bool sort) {
  // A walk that fails leaves the model as it was before this request, so
  // that asking again does not add the documents walked so far twice.
  const store_snapshot before(store_);
  // The snapshot is taken before the walk so a failed walk can restore it. The exception is
  // rethrown so that fail_request still runs.
  try {
    walk_tape(walk_, store_, xml_lines_);
  } catch (...) {
    before.restore(store_);
    throw;
  }
  // Only requests by numbers ask for sorting.
  if (sort) sort_documents(store_);
}

void journal_window::commit_pending(bool record_ranges) {
  // Ranges are recorded only for a request by numbers whose packet assembly found the range
  // uncovered; fragment and period requests leave record_range_ as it stands.
  caches_.commit(record_ranges && record_range_);
  // The lines between the envelope's opening and closing lines are the documents.
  if (xml_lines_.size() > 3) walked_documents_.insert(walked_documents_.end(), xml_lines_.begin() + 2, xml_lines_.end() - 1);
  if (archive_ != nullptr) archive_->commit(xml_lines_, env_.header());
}

void journal_window::reset_pending() {
  caches_.reset_pending();
  if (archive_ != nullptr) archive_->reset_pending();
}

void journal_window::render_display() {
  display_.clear();
  shown_.clear();
  render_settings settings;
  settings.document_type = view_.document_type();
  settings.header = env_.header();
  settings.show_quantity_form = env_.show_quantity_form();
  render_documents(store_, settings, view_.first_text(), view_.last_text(), z_doc_map_,
                   caches_.numbers(number_kind::z_report), display_, &shown_);
  if (!incomplete_.empty()) {
    display_.append(request_texts::incomplete_documents() + joined_numbers(incomplete_));
    view_.incomplete_documents(incomplete_);
  }
  if (text_limit_reached_) display_.append(request_texts::text_limit_reached());
  view_.display_changed(display_);
}

// ---- the assemblies ----------------------------------------------------------

void journal_window::assemble(int first, int last, number_kind kind) {
  // The flag is cleared so that fragment assembly, which never sets it, always leads to a walk.
  covered_now_ = false;
  if (env_.packet_mode()) {
    assemble_by_packets(first, last, kind);
  } else {
    assemble_by_fragments(first, last, kind);
  }
}

void journal_window::start_xml_lines() {
  reset_pending();
  incomplete_.clear();
  retried_.clear();
  text_limit_reached_ = false;
  xml_lines_.clear();
  xml_lines_.emplace_back(xml_declaration);
  xml_lines_.emplace_back(envelope_open);
  // The starting count already includes the closing line plus one byte, so the closing line always
  // fits under the limit.
  xml_bytes_ = joined_size(xml_lines_) + std::char_traits<char>::length(envelope_close) + 1;
}

bool journal_window::add_xml_line(std::string&& text) {
  // Each line costs its size plus one byte. For example, with a limit of 100 and 90 bytes already
  // used, a 10-byte line needs 101 and is refused.
  if (xml_bytes_ + text.size() + 1 > env_.sizes.text_bytes) {
    text_limit_reached_ = true;
    return false;
  }
  xml_bytes_ += text.size() + 1;
  xml_lines_.push_back(std::move(text));
  return true;
}

// Implementer's choice: temp.xml is a copy for the user, never read back, so a file that cannot be written does not end the request.
void journal_window::finish_xml_lines() {
  xml_lines_.emplace_back(envelope_close);
  // The file is truncated and every line ends with CRLF. Write failures are not checked.
  std::ofstream out(temp_xml_path_, std::ios::binary | std::ios::trunc);
  for (const std::string& line : xml_lines_) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.write("\r\n", 2);
  }
}

audit::audit_report journal_window::audit_held_documents() const {
  // The audit covers the documents of every committed request since the last reset, rebuilt into
  // one envelope.
  std::string tape = std::string(xml_declaration) + "\r\n" + envelope_open + "\r\n";
  for (const std::string& line : walked_documents_) tape.append(line).append("\r\n");
  tape.append(envelope_close).append("\r\n");
  return audit::audit_tape(tape);
}

std::optional<std::size_t> journal_window::display_line_of(int di) const {
  // This finds the first shown document with that DI, or nullopt if it is not on the display.
  for (const shown_document& d : shown_)
    if (d.DI == di) return d.first_line;
  return std::nullopt;
}

int journal_window::retry_total() const {
  // If there are no commands or no retry counter, the total is 0, so no document is ever marked as
  // retried.
  const retry_counter* retries = env_.commands != nullptr ? env_.commands->retries() : nullptr;
  return retries != nullptr ? retries->total() : 0;
}

void journal_window::show_progress(std::int64_t number, std::int64_t first, std::int64_t last) {
  // Progress is written only while the attention dialog is visible and active.
  if (!view_.attention_active()) return;
  view_.set_progress(progress_text(progress_percent(number, first, last), number));
}

void journal_window::assemble_by_fragments(int first, int last, number_kind kind) {
  start_xml_lines();
  const number_map& cache = caches_.numbers(kind);
  const protocol p = env_.current_protocol();
  const std::string password = view_.password_text();
  // 64-bit counter: a last number of INT32_MAX must not wrap.
  for (std::int64_t n = first; n <= last; ++n) {
    const int i = static_cast<int>(n);
    // Cached numbers are skipped outright. A held archive text is used without asking the
    // register, but if it does not fit, the loop stops there.
    if (cache.contains(i)) continue;
    if (std::optional<std::string> held = archive_ != nullptr ? archive_->held_text(kind, i) : std::nullopt) {
      if (!add_xml_line(std::move(*held))) {
        incomplete_.push_back(i);
        break;
      }
      caches_.pend_number(kind, i);
      continue;
    }
    view_.process_events();
    // If the retry total changes across the fetch, this document needed retries.
    const int retries_before = retry_total();
    fetched_document doc = fetch_document(*env_.commands, p, i, kind, password, env_.sizes.document_bytes);
    if (retry_total() != retries_before) retried_.push_back(i);
    // A document marked fetched is pended in the cache even when it brought no text.
    const bool whole_text = !doc.incomplete && !doc.text.empty();
    if (whole_text && !add_xml_line(std::move(doc.text))) {
      // No room left in the request's text: the rest of the range is not asked.
      incomplete_.push_back(i);
      break;
    }
    show_progress(i, first, last);
    if (doc.incomplete) {
      incomplete_.push_back(i);
    } else if (doc.fetched) {
      caches_.pend_number(kind, i);
    }
    // The archive gets the index of the line just added.
    if (whole_text && archive_ != nullptr) archive_->pend_line(xml_lines_.size() - 1);
  }
  finish_xml_lines();
}

void journal_window::assemble_by_packets(int first, int last, number_kind kind) {
  start_xml_lines();
  const number_ranges& ranges = caches_.ranges(kind);
  // When the whole range is cached, nothing is asked and the text holds only the envelope.
  range_covered_ = ranges.covers(first, last);
  covered_now_ = range_covered_;
  if (range_covered_) {
    record_range_ = false;
  } else {
    record_range_ = true;
    // Implementer's choice: only the parts of [first, last] no stored range holds are asked, one exchange each, so no number comes twice.
    std::vector<fetch_piece> pieces;
    // Each uncovered part is split by the archive into held and unheld pieces. Without an archive,
    // each part is one unheld piece.
    for (const number_range& part : ranges.uncovered(first, last)) {
      if (archive_ == nullptr) {
        pieces.push_back({part, false});
        continue;
      }
      for (const fetch_piece& piece : archive_->pieces(kind, part)) pieces.push_back(piece);
    }
    for (const fetch_piece& piece : pieces) {
      const number_range& part = piece.range;
      if (piece.held) {
        // If a held piece does not fit whole, every later piece is dropped.
        if (!add_held_range(part, kind)) break;
        continue;
      }
      const std::size_t before = xml_lines_.size();
      // The text room is whatever remains under text_bytes, or 0 once the limit is reached.
      const text_limits room{env_.sizes.document_bytes,
                             env_.sizes.text_bytes > xml_bytes_ ? env_.sizes.text_bytes - xml_bytes_ : 0};
      const range_outcome out = exchange_range_recovering(
          *env_.link, env_.limits, part.lo, part.hi, kind, xml_lines_,
          [&](std::int32_t document) {
            show_progress(document, part.lo, part.hi);
            view_.process_events();
          },
          room, env_.commands != nullptr ? env_.commands->retries() : nullptr);
      retried_.insert(retried_.end(), out.retried.begin(), out.retried.end());
      // Lines added by the exchange are counted into xml_bytes_ and pended to the archive by
      // index.
      for (std::size_t i = before; i < xml_lines_.size(); ++i) {
        xml_bytes_ += xml_lines_[i].size() + 1;
        if (archive_ != nullptr) archive_->pend_line(i);
      }
      if (out.whole) {
        caches_.pend_range(kind, part);
      } else {
        // Only the documents that came whole are held: asking again fetches the rest.
        for (std::int32_t n : out.complete)
          if (n >= part.lo && n <= part.hi) caches_.pend_range(kind, {n, n});
      }
      incomplete_.insert(incomplete_.end(), out.incomplete.begin(), out.incomplete.end());
      // A text limit hit during one exchange ends the loop, so no later pieces are asked.
      if (out.text_limit) {
        text_limit_reached_ = true;
        break;
      }
    }
  }
  finish_xml_lines();
}

bool journal_window::add_held_range(const number_range& part, number_kind kind) {
  // The 64-bit counter keeps a hi of INT32_MAX from wrapping. For example, for 10..14 with no held
  // text at 12, the method pends 10..11, marks 12 incomplete and returns false.
  for (std::int64_t n = part.lo; n <= part.hi; ++n) {
    std::optional<std::string> held = archive_->held_text(kind, static_cast<std::int32_t>(n));
    if (!held || !add_xml_line(std::move(*held))) {
      // Not all of it is in the text: the numbers before n are held whole, the rest is not asked.
      if (n > part.lo) caches_.pend_range(kind, {part.lo, static_cast<std::int32_t>(n - 1)});
      incomplete_.push_back(static_cast<std::int32_t>(n));
      return false;
    }
  }
  caches_.pend_range(kind, part);
  return true;
}

}  // namespace ejscope
