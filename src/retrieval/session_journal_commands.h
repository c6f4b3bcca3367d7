#pragma once
// journal_commands over the two drivers of a register_session: Datecs
// results go through PrinterResultsx into last_reply.datecs_reply, Kelvora
// records are stored in last_reply.kelvora_reply.
#include "register/register_session.h"
#include "retrieval/journal_commands.h"
#include "protocol/number_kind.h"

namespace ejscope {

class session_journal_commands final : public journal_commands {
 public:
  explicit session_journal_commands(register_session& session) : session_(session) {}

  const reply_record* documents_output(protocol p, const std::string& password, number_kind kind, int number,
                                  int fragment) override;
  const reply_record* interval_output_by_date(protocol p, const std::string& password,
                                         const std::string& start_date, const std::string& start_time,
                                         const std::string& end_date,
                                         const std::string& end_time) override;
  const reply_record* print_interval(protocol p, const std::string& password, int first, int last) override;
  bool kelvora_stale_reply() const override { return session_.kelvora_driver().stale_reply(); }
  retry_counter* retries() override { return &session_.retries(); }

 private:
  const reply_record* datecs_result() const;
  const reply_record* kelvora_result(const reply_record& record);

  register_session& session_;
};

}  // namespace ejscope
