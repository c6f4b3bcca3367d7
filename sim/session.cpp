/*
 * Serves one client connection of the simulated register: the access request and "Ready" first,
 * then frames (starting with the preamble byte) or packets (starting with 07h) until the
 * connection ends. Received bytes pile up in buffer_, which persists between requests, so bytes
 * following one request start the next. Frames run through run_command on context_, packets step
 * through stream_ over the tape, and each request is recorded in env_.records. Before each reply,
 * env_.faults.draw may choose a fault that spoil_frame, handle_packet or deliver apply. The
 * session ends when the peer closes, a stop is signalled, a write fails or a fault closes it.
 */
#include "sim/session.h"

#include <algorithm>
#include <optional>
#include <string>

#include "sim/frames.h"
#include "sim/packets.h"
#include "sim/register_commands.h"

namespace ejscope::sim {

namespace {

constexpr std::size_t dev_id_size = 9;
constexpr std::size_t fiscal_request_size = 12;
// A request whose rest does not follow within this time is taken as cut.
constexpr int rest_of_request_ms = 2000;
constexpr const char* ready_text = "Ready";
constexpr const char* unknown_register_text = "Unknown register";

enum class arrival { more, timed_out, closed };

// The same pseudo-random bytes every time, protocol bytes (01h, 03h, 07h, 15h, 16h) included.
std::string noise(std::size_t size) {
  std::string bytes(size, '\0');
  // A fixed seed and a linear congruential step give the same bytes on every run; each byte is the
  // top byte of the state.
  std::uint32_t state = 0x2545F491u;
  for (char& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

class session {
 public:
  session(int fd, const session_env& env)
      : fd_(fd), env_(env), context_{env.settings.register_identity, env.tape, env.settings.fragment_bytes} {}

  void run() {
    if (!handshake()) return;
    while (serve_one()) {
    }
  }

 private:
  // A stop counts as closed, so every caller simply ends the session.
  arrival receive(int timeout_ms) {
    switch (wait_readable(fd_, env_.stop, timeout_ms)) {
      case wait_result::readable: return read_some(fd_, buffer_) ? arrival::more : arrival::closed;
      case wait_result::timed_out: return arrival::timed_out;
      case wait_result::stopped: return arrival::closed;
    }
    return arrival::closed;
  }

  void record(request_kind kind, std::string bytes, const std::optional<std::string>& problem,
              std::uint8_t command = 0, std::uint8_t seq = 0, std::string data = {}, bool repeat = false) {
    // valid is true exactly when no problem is given; the problem text is then empty.
    env_.records.request({env_.protocol, kind, std::move(bytes), !problem, problem.value_or(""), command, seq,
                          std::move(data), repeat});
  }

  std::string expected_access_request(bool fiscal) const {
    const identity& id = env_.settings.register_identity;
    // The fiscal form is padded with NULs or cut to 12 bytes, the device form to 9. With the
    // header's default number "3000123456", ":3000123456:" is exactly 12 bytes.
    std::string expected = fiscal ? ":" + id.fiscal_number + ":" : id.dev_id;
    expected.resize(fiscal ? fiscal_request_size : dev_id_size, '\0');
    return expected;
  }

  // The access request is 9 bytes, or 12 when it starts with ":".
  bool handshake() {
    if (buffer_.empty() && receive(-1) != arrival::more) return false;
    // The first byte alone decides the expected length.
    const std::size_t wanted = buffer_[0] == ':' ? fiscal_request_size : dev_id_size;
    while (buffer_.size() < wanted) {
      const arrival a = receive(rest_of_request_ms);
      if (a == arrival::closed) return false;
      // On a timeout the short request is still compared; being shorter than the padded expected
      // text, it never matches and is recorded as refused.
      if (a == arrival::timed_out) break;
    }
    const std::size_t size = std::min(wanted, buffer_.size());
    const std::string request = buffer_.substr(0, size);
    buffer_.erase(0, size);
    const bool known = request == expected_access_request(wanted == fiscal_request_size);
    record(request_kind::access_request, request,
           known ? std::nullopt : std::optional<std::string>("unknown register or short access request"));
    if (!known) {
      write_all(fd_, unknown_register_text, env_.stop);
      return false;
    }
    const auto fault = env_.faults.draw({exchange::handshake, env_.protocol, 0, false});
    // The wrong text is sent and the session goes on with the write's result, so the client
    // decides what to do.
    if (fault && fault->kind == fault_kind::wrong_ready) return write_all(fd_, fault->text, env_.stop);
    if (fault && fault->kind == fault_kind::ready_split) {
      return write_all(fd_, "Re", env_.stop) && env_.stop.pause(fault->interval_ms) && write_all(fd_, "ady", env_.stop);
    }
    return deliver(ready_text, fault);
  }

  bool serve_one() {
    if (buffer_.empty() && receive(-1) != arrival::more) return false;
    const std::uint8_t first = static_cast<std::uint8_t>(buffer_[0]);
    // Any other first byte is not the start of a request.
    if (first != reply_byte::preamble && first != 0x07) return skip_stray_bytes();
    const bool is_frame = first == reply_byte::preamble;
    for (;;) {
      // A size of 0 means too few bytes to tell the length yet, so the loop waits for more; npos
      // means the length can never be valid.
      const std::size_t size = is_frame ? request_frame_size(buffer_, env_.protocol) : request_packet_size(buffer_);
      if (size == std::string::npos && !is_frame) return skip_stray_bytes();
      // Only the preamble byte is dropped, so the bytes after it are scanned again as possible
      // requests.
      if (size == std::string::npos) return refuse_cut(true, buffer_.substr(0, 1), "impossible LEN");
      if (size != 0 && buffer_.size() >= size) {
        const std::string request = buffer_.substr(0, size);
        buffer_.erase(0, size);
        return is_frame ? handle_frame(request) : handle_packet(request);
      }
      const arrival a = receive(rest_of_request_ms);
      if (a == arrival::closed) return false;
      // Everything buffered so far is refused as one cut request.
      if (a == arrival::timed_out) return refuse_cut(is_frame, buffer_, "request cut short");
    }
  }

  // Bytes outside any request (a 07h not followed by 07h included): noted, not answered.
  bool skip_stray_bytes() {
    // Starting at 1 always consumes the first byte, even a lone 07h sent here from serve_one, so
    // the loop cannot stall on it.
    std::size_t end = 1;
    while (end < buffer_.size() && buffer_[end] != static_cast<char>(reply_byte::preamble) && buffer_[end] != 0x07) ++end;
    record(request_kind::frame, buffer_.substr(0, end), std::string("stray bytes outside a request"));
    buffer_.erase(0, end);
    return true;
  }

  bool refuse_cut(bool is_frame, std::string bytes, const char* problem) {
    // bytes must be the front of buffer_, as every caller passes.
    buffer_.erase(0, bytes.size());
    record(is_frame ? request_kind::frame : request_kind::packet, std::move(bytes), std::string(problem));
    return refuse(is_frame);
  }

  // A frame the register cannot accept gets NAK; a packet, a refusing packet.
  bool refuse(bool is_frame) {
    return write_all(fd_, is_frame ? std::string(1, static_cast<char>(reply_byte::nak)) : build_reply_packet(flag_refused, 0, {}),
                     env_.stop);
  }

  bool handle_frame(const std::string& bytes) {
    request_frame frame;
    if (const auto problem = check_request_frame(bytes, frame)) {
      record(request_kind::frame, bytes, problem);
      return refuse(true);
    }
    reply answer;
    // The same SEQ, command and data again is a resend: the register answers
    // it as before without doing the command twice.
    const bool resend = last_frame_ && last_frame_->seq == frame.seq && last_frame_->command == frame.command &&
                        last_frame_->data == frame.data;
    if (resend) {
      // last_answer_ already carries this SEQ and command, and it is stored before any fault, so a
      // resend after a spoiled reply gets the clean one.
      answer = last_answer_;
      record(request_kind::frame, bytes, std::nullopt, frame.command, frame.seq, frame.data, true);
    } else {
      command_outcome outcome = run_command(env_.protocol, context_, frame.command, frame.data);
      record(request_kind::frame, bytes, outcome.problem, frame.command, frame.seq, frame.data);
      if (outcome.printed) env_.records.print(std::move(*outcome.printed));
      answer = std::move(outcome.answer);
      answer.seq = frame.seq;
      answer.command = frame.command;
    }
    // Read before last_frame_ and last_answer_ are replaced, because other_command answers with
    // the reply before this one.
    const std::optional<reply> previous = last_frame_ ? std::optional<reply>(last_answer_) : std::nullopt;
    last_frame_ = frame;
    last_answer_ = answer;

    const auto fault = env_.faults.draw({exchange::frame, env_.protocol, frame.command, false});
    if (fault && fault->kind == fault_kind::kelvora_error) {
      // Changes only the reply sent, not last_answer_.
      answer.error_code = fault->text;
      answer.data.clear();
    }
    std::string out = build_reply_frame(env_.protocol, answer).bytes;
    if (fault) spoil_frame(out, *fault, answer);
    if (fault && fault->kind == fault_kind::other_command) {
      // The wrong reply goes out first, then the pause, then the real reply through deliver with
      // the same fault.
      if (!write_all(fd_, other_reply(answer, previous), env_.stop) || !env_.stop.pause(fault->interval_ms)) return false;
    }
    return deliver(out, fault);
  }

  // A reply to the command before (or, for the first one, to another command).
  std::string other_reply(const reply& answer, const std::optional<reply>& previous) const {
    reply other = previous.value_or(reply{});
    // A made-up reply is needed when there is no earlier one or it would look like this one: SEQ
    // one lower (20h wraps to 7Eh) and the command's low bit flipped, e.g. SEQ 21h, A7h gives SEQ
    // 20h, A6h.
    if (!previous || (other.seq == answer.seq && other.command == answer.command)) {
      other.seq = static_cast<std::uint8_t>(answer.seq == 0x20 ? 0x7E : answer.seq - 1);
      other.command = static_cast<std::uint8_t>(answer.command ^ 0x01);
    }
    return build_reply_frame(env_.protocol, other).bytes;
  }

  void spoil_frame(std::string& out, const chosen_fault& fault, const reply& answer) const {
    // The frame is rebuilt only to learn where its data starts; out holds the same frame here.
    const std::size_t data_begin = build_reply_frame(env_.protocol, answer).data_begin;
    switch (fault.kind) {
      case fault_kind::syn_inside: {
        // A position of 0 means the middle (a 20-byte frame gets the SYN at 10); larger ones are
        // held to size − 1 so at least one byte follows the SYN.
        const std::size_t at = fault.param > 0 ? std::min<std::size_t>(static_cast<std::size_t>(fault.param), out.size() - 1)
                                               : out.size() / 2;
        out.insert(at, 1, static_cast<char>(reply_byte::syn));
        break;
      }
      case fault_kind::stray_byte:
        out.insert(data_begin + answer.data.size() / 2, 1, static_cast<char>(fault.param));
        break;
      // Byte 1 is taken as the LEN byte and lowered by one.
      case fault_kind::short_len: out[1] = static_cast<char>(out[1] - 1); break;
      // Flips the low bit of the byte before the last one.
      case fault_kind::bad_checksum: out[out.size() - 2] = static_cast<char>(out[out.size() - 2] ^ 0x01); break;
      case fault_kind::nak: out.assign(1, static_cast<char>(reply_byte::nak)); break;
      default: break;
    }
  }

  bool handle_packet(const std::string& bytes) {
    packet_request request;
    if (const auto problem = check_request_packet(bytes, request)) {
      // Byte 2 is recorded as the command when the packet is long enough to have one, 0 otherwise.
      record(request_kind::packet, bytes, problem, static_cast<std::uint8_t>(bytes.size() > 2 ? bytes[2] : 0));
      return refuse(false);
    }
    record(request_kind::packet, bytes, std::nullopt, request.command);
    // Only a range request starts a new stream; other commands go on with the current one.
    if (request.command == packet_range) {
      stream_ = packet_stream(env_.tape.range(request.kind, request.first, request.last), request.kind,
                              env_.settings.packet_bytes, request.first);
    }
    const auto fault =
        env_.faults.draw({exchange::packet, env_.protocol, request.command, stream_.has_document_bytes()});
    using spoil = packet_stream::spoil;
    // silence stands in only when there is no fault, and how is then none anyway.
    const fault_kind kind = fault ? fault->kind : fault_kind::silence;
    const spoil how = !fault                                   ? spoil::none
                      : kind == fault_kind::bad_crc            ? spoil::bad_crc
                      : kind == fault_kind::stream_stops       ? spoil::stop_inside
                      : kind == fault_kind::endless_stream     ? spoil::endless
                                                               : spoil::none;
    std::string out = stream_.next(how);
    if (fault && kind == fault_kind::oversized_packet) out = oversize_packet(out, max_reply_packet + 200);
    // param is read as the extra length the payload claims.
    if (fault && kind == fault_kind::length_past_end) out = lengthen_claim(out, static_cast<std::size_t>(fault->param));
    return deliver(out, fault);
  }

  // Writes a reply as the fault says; false when the session is to end.
  bool deliver(const std::string& out, const std::optional<chosen_fault>& fault) {
    // Without a fault the reply is written unchanged.
    if (!fault) return write_all(fd_, out, env_.stop);
    const fault_kind kind = fault->kind;
    switch (kind) {
      // True keeps the session open; the client just gets no reply.
      case fault_kind::silence: return true;
      case fault_kind::garbage: return write_all(fd_, noise(static_cast<std::size_t>(fault->param)), env_.stop);
      case fault_kind::close_connection: return false;
      case fault_kind::syn_before:
        for (int i = 0; i < fault->param; ++i) {
          if (!write_all(fd_, std::string(1, static_cast<char>(reply_byte::syn)), env_.stop) ||
              !env_.stop.pause(fault->interval_ms)) {
            return false;
          }
        }
        return write_all(fd_, out, env_.stop);
      case fault_kind::split:
      case fault_kind::slow_sender: {
        // slow_sender writes one byte per piece; split uses param pieces, held between 1 and the
        // reply's size. With 10 bytes in 3 pieces the ends are 10·1/3 = 3, 20/3 = 6 and 10.
        const std::size_t pieces = kind == fault_kind::slow_sender
                                       ? out.size()
                                       : std::clamp<std::size_t>(static_cast<std::size_t>(fault->param), 1, out.size());
        std::size_t at = 0;
        for (std::size_t piece = 1; piece <= pieces; ++piece) {
          const std::size_t end = out.size() * piece / pieces;
          if (!write_all(fd_, std::string_view(out).substr(at, end - at), env_.stop)) return false;
          at = end;
          // No pause follows the last piece.
          if (piece < pieces && !env_.stop.pause(fault->interval_ms)) return false;
        }
        return true;
      }
      default: return write_all(fd_, out, env_.stop);
    }
  }

  int fd_;
  // A reference: env must outlive the session, as it does within run_session.
  const session_env& env_;
  register_context context_;
  std::string buffer_;
  std::optional<request_frame> last_frame_;
  reply last_answer_;
  // Persists between packets, so the packets of one range come out one request after another.
  packet_stream stream_;
};

}  // namespace

void run_session(int fd, const session_env& env) {
  session s(fd, env);
  s.run();
}

}  // namespace ejscope::sim
