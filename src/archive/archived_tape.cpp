/*
 * Builds archived_request values from tape_archive queries and joins their stored texts back into
 * one request-shaped tape. By numbers, the kind comes from numbers_counted and the range is used
 * as given. By period, the period's lowest and highest receipt numbers are looked up first, and
 * then every version-0 receipt between them is fetched by number.
 */
#include "archive/archived_tape.h"

#include "render/render_pass.h"

namespace ejscope {

archived_request archived_by_numbers(const tape_archive& archive, const register_key& key, int document_type,
                                     std::int32_t first, std::int32_t last) {
  archived_request out;
  out.first = first;
  out.last = last;
  const number_kind kind = numbers_counted(document_type);
  // An inverted range fetches nothing but still passes first and last on to the rendering.
  if (first <= last) out.documents = archive.documents(key, kind, first, last);
  return out;
}

archived_request archived_by_period(const tape_archive& archive, const register_key& key, const std::string& from,
                                    const std::string& to) {
  archived_request out;
  out.sort = false;
  // With no dated receipt in the period, documents stays empty and first and last stay 0.
  if (const auto numbers = archive.receipts_in_period(key, from, to)) {
    out.first = numbers->first;
    out.last = numbers->second;
    out.documents = archive.documents(key, number_kind::receipt, out.first, out.last);
  }
  return out;
}

std::string archived_tape_text(const std::vector<archive_document>& documents) {
  std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<RQ V=\"1\">\n";
  // Texts are appended byte for byte, one per line, after the declaration and the opening RQ tag.
  for (const archive_document& doc : documents) text.append(doc.text).append("\n");
  return text + "</RQ>\n";
}

}  // namespace ejscope
