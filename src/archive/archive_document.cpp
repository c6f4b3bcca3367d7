/*
 * Turns the text of a single document into an archive_document. It wraps the text in an RQ
 * envelope, walks it with the reader's tape_walker into a document_store, and copies the issuer
 * numbers, number, DI, type, sum and time out of the one document found. A walk that throws, any
 * count other than one finished document, or a number that is not positive gives a problem message
 * instead of a record. iso_moment checks and reformats the fourteen-digit timestamps. The receipt
 * path falls back from the document's TS to the receipt end's TS when the first does not parse.
 */
#include "archive/archive_document.h"

#include <cctype>
#include <exception>

#include "render/slot_access.h"
#include "text/cp1251.h"

namespace ejscope {

namespace {

// An empty view also gives true; iso_moment tests the length first, so that case does not reach it
// there.
bool digits(std::string_view text) {
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  return true;
}

// Assumes every byte in [at, at + length) is a digit, which callers check with digits first; "12"
// read at 0 with length 2 gives 1 * 10 + 2 = 12.
int number_at(std::string_view text, std::size_t at, std::size_t length) {
  int value = 0;
  for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The float goes through truncate_number; only 1 gives "return" and 2 gives "service", and every
// other value, 0 included, gives "sale".
std::string receipt_type(float t) {
  const int type = truncate_number(t);
  if (type == 1) return "return";
  if (type == 2) return "service";
  return "sale";
}

}  // namespace

std::string iso_moment(std::string_view ts) {
  // Only exactly fourteen ASCII digits pass; anything else gives an empty string, which read
  // treats as no readable time.
  if (ts.size() != 14 || !digits(ts)) return {};
  const int month = number_at(ts, 4, 2), day = number_at(ts, 6, 2);
  const int hour = number_at(ts, 8, 2), minute = number_at(ts, 10, 2), second = number_at(ts, 12, 2);
  // Each field is bounded on its own: the day may be up to 31 in any month, and the year is taken
  // as it stands.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return {};
  std::string out;
  // Nineteen is the length of "YYYY-MM-DDThh:mm:ss": the fourteen digits plus five separators.
  out.reserve(19);
  out.append(ts.substr(0, 4)).append("-").append(ts.substr(4, 2)).append("-").append(ts.substr(6, 2));
  out.append("T").append(ts.substr(8, 2)).append(":").append(ts.substr(10, 2)).append(":").append(ts.substr(12, 2));
  return out;
}

archive_reading archive_reader::read(std::string_view text) {
  archive_reading out;
  std::string tape;
  tape.reserve(text.size() + 20);
  // The walker gets the document inside the same RQ element an assembled request uses, so it sees
  // a whole tape; the 20 extra bytes cover the 15 bytes of added tags.
  tape.append("<RQ V=\"1\">").append(text).append("</RQ>");
  document_store store;
  try {
    walk_tape(walk_, store, tape);
  } catch (const std::exception& e) {
    // The exception text is converted from windows-1251 so that problem stays UTF-8.
    out.problem = "the document does not walk: " + text::cp1251_to_utf8(e.what());
    return out;
  }
  // A document is whole once its MAC record closed it.
  if (store.doc_index != 1 || store.documents.size() != 1) {
    out.problem = "the text holds " + std::to_string(store.doc_index) + " whole documents instead of one";
    return out;
  }
  // Exactly one entry is in the map at this point, so begin() is the document.
  const document& d = store.documents.begin()->second;
  archive_document doc;
  doc.fiscal_number = text::cp1251_to_utf8(d.FN);
  doc.factory_number = text::cp1251_to_utf8(d.ZN);
  doc.di = truncate_number(d.DI);
  if (d.is_receipt) {
    const receipt& receipt = element_at(d.receipts, 0);
    doc.kind = number_kind::receipt;
    doc.number = truncate_number(receipt.end.NO);
    doc.type = receipt_type(receipt.T);
    doc.sum = truncate_number(receipt.end.SM);
    doc.moment = iso_moment(d.TS.text);
    // When the document's own TS does not parse, the time is taken from the receipt's end element
    // instead.
    if (doc.moment.empty()) doc.moment = iso_moment(receipt.end.TS);
  } else {
    const z_report& z = element_at(d.z_reports, 0);
    doc.kind = number_kind::z_report;
    doc.number = truncate_number(z.NO);
    doc.type = "z-report";
    // The Z-report sum adds SMI over every z_m_lines entry; with no entries it stays 0.
    for (const auto& [key, pay] : z.z_m_lines) doc.sum += truncate_number(pay.SMI);
    doc.moment = iso_moment(d.TS.text);
  }
  // A number of zero or below gives no record, and the message names the kind that was expected.
  if (doc.number <= 0) {
    out.problem = std::string("the ") + (d.is_receipt ? "receipt" : "Z-report") + " number cannot be read";
    return out;
  }
  // The stored text is the caller's text, without the envelope added for walking.
  doc.text.assign(text);
  out.document = std::move(doc);
  return out;
}

}  // namespace ejscope
