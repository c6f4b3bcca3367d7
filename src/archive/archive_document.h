#pragma once
// One document as the archive keeps it: who issued it (the fiscal and the
// factory number written in the document), its kind and number, its place
// on the tape (DI), its date and time, what a list shows (type, sum) and its
// exact XML text as it came from the register (windows-1251).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tape/tape_walker.h"
#include "protocol/number_kind.h"

namespace ejscope {

struct archive_document {
  std::string fiscal_number;   // FN of the DAT element, UTF-8
  std::string factory_number;  // ZN of the DAT element, UTF-8
  number_kind kind = number_kind::receipt;
  std::int32_t number = 0;     // the receipt number (NO of E) or the Z-report number (NO of Z)
  std::int64_t di = 0;
  std::string moment;          // ISO 8601 "YYYY-MM-DDThh:mm:ss"; empty when the document has no readable time
  std::string type;            // "sale", "return", "service" or "z-report"
  std::int64_t sum = 0;        // hundredths: a receipt's total, a Z-report's takings over its payment forms
  std::string text;            // the document's XML text (DAT and MAC) as it came
};

// What reading one document's text gave: the record, or why there is none.
struct archive_reading {
  std::optional<archive_document> document;
  std::string problem;  // UTF-8; empty when a document was read
};

// Turns the text of one document (the DAT element and its MAC, as one line
// of an assembled request holds it) into its archive record by walking it
// with the document model. A text that does not walk, holds no or several
// documents, or whose number is not a positive integer gives no record.
class archive_reader {
 public:
  archive_reading read(std::string_view text);

 private:
  tape_walker walk_;  // kept between documents: its dictionary is built once
};

// "YYYYMMDDhhmmss" as "YYYY-MM-DDThh:mm:ss"; empty when the text is not
// fourteen digits of a plausible date and time.
std::string iso_moment(std::string_view ts);

}  // namespace ejscope
