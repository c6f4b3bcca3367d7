/*
 * Runs the numbering and header rules over the documents in DI order: duplicate and missing DIs,
 * missing receipt numbers, Z-report numbers that do not step by one, and header fields that
 * change. Each pass walks the whole list, remembering the previous document or number. audit_log
 * then drops what lies outside the scope, so the first document of a range is still compared with
 * the one before it.
 */
#include "audit/rules.h"
#include "text/cp1251.h"

namespace ejscope::audit {

namespace {

std::string range_text(std::int64_t first, std::int64_t last) {
  // For example, (5, 5) gives "5" and (5, 8) gives "5–8".
  return first == last ? std::to_string(first) : std::to_string(first) + "–" + std::to_string(last);
}

void audit_di(const documents_by_di& documents, audit_log& log) {
  const audit_document* previous = nullptr;
  for (const audit_document* document : documents) {
    log.checked(rule::di_duplicate, *document);
    log.checked(rule::di_gap, *document);
    // Only neighbours are compared, so a repeated DI is found only when the list is ordered by DI.
    if (previous && document->di == previous->di)
      log.found(rule::di_duplicate, *document, "DI " + std::to_string(document->di) + " once",
                "DI " + std::to_string(document->di) + " again", "two documents carry the same DI");
    // For example, DI 10 followed by DI 14 expects "DI 11" and names 11–13 as absent; a DI lower
    // than the previous one raises nothing.
    if (previous && document->di > previous->di + 1)
      log.found(rule::di_gap, *document, "DI " + std::to_string(previous->di + 1), "DI " + std::to_string(document->di),
                "documents absent from the tape: DI " + range_text(previous->di + 1, document->di - 1));
    previous = document;
  }
}

// Receipt numbers go up by one from receipt to receipt; voided receipts keep
// theirs, service receipts may carry none.
void audit_receipt_numbers(const documents_by_di& documents, audit_log& log) {
  std::optional<std::int64_t> previous;
  for (const audit_document* document : documents) {
    // A receipt without NO is counted as not checked and keeps the previous number, so the next
    // numbered receipt is compared with the last one that had a number.
    if (document->kind == document_kind::z_report || document->kind == document_kind::unknown) continue;
    const std::optional<std::int64_t> no = document->check.no;
    if (!no) {
      log.not_checked(rule::receipt_gap, *document);
      continue;
    }
    log.checked(rule::receipt_gap, *document);
    // Only upward jumps are findings; a repeated or lower number passes and becomes the new
    // previous.
    if (previous && *no > *previous + 1)
      log.found(rule::receipt_gap, *document, "receipt " + std::to_string(*previous + 1), "receipt " + std::to_string(*no),
                "receipt numbers absent from the tape: " + range_text(*previous + 1, *no - 1));
    previous = no;
  }
}

void audit_z_numbers(const documents_by_di& documents, audit_log& log) {
  std::optional<std::int64_t> previous;
  for (const audit_document* document : documents) {
    if (document->kind != document_kind::z_report) continue;
    const std::optional<std::int64_t> no = document->z.no;
    if (!no) {
      log.not_checked(rule::z_gap, *document);
      continue;
    }
    log.checked(rule::z_gap, *document);
    // Any step other than +1 is a finding. A jump up names the missing Z-reports; an equal or
    // lower number gets the "do not go up by one" message.
    if (previous && *no != *previous + 1)
      log.found(rule::z_gap, *document, "Z-report " + std::to_string(*previous + 1), "Z-report " + std::to_string(*no),
                *no > *previous + 1 ? "Z-reports absent from the tape: " + range_text(*previous + 1, *no - 1) +
                                          "; their shifts cannot be reconciled"
                                    : "Z-report numbers do not go up by one");
    previous = no;
  }
}

void compare_header(const audit_document& document, const char* field, const std::string& expected,
                    const std::string& found, const char* message, audit_log& log) {
  // The windows-1251 bytes are compared as they are and converted to UTF-8 only for the finding's
  // texts.
  if (found != expected)
    log.found(rule::header_constant, document, std::string(field) + " " + text::cp1251_to_utf8(expected),
              std::string(field) + " " + text::cp1251_to_utf8(found), message);
}

// FN, ZN and TN stay those of the tape's first document; the end's FN is its DAT's.
void audit_header(const documents_by_di& documents, audit_log& log) {
  if (documents.empty()) return;
  const audit_document& first = *documents.front();
  // The first document is also compared with itself, so it counts as checked without a finding.
  for (const audit_document* document : documents) {
    log.checked(rule::header_constant, *document);
    const char* changed = "differs from the tape's first document";
    compare_header(*document, "FN", first.fn, document->fn, changed, log);
    compare_header(*document, "ZN", first.zn, document->zn, changed, log);
    compare_header(*document, "TN", first.tn, document->tn, changed, log);
    // The end's FN is compared with the same document's FN, not with the first document's.
    if (document->kind != document_kind::z_report && document->check.fn)
      compare_header(*document, "FN", document->fn, *document->check.fn, "E FN differs from its DAT FN", log);
  }
}

}  // namespace

void audit_numbering(const documents_by_di& documents, audit_log& log) {
  audit_di(documents, log);
  audit_receipt_numbers(documents, log);
  audit_z_numbers(documents, log);
  audit_header(documents, log);
}

}  // namespace ejscope::audit
