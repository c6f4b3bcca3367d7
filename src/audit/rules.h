#pragma once
// The rules of the audit, by the documents they look at. Each records into
// the log what it judged, could not judge, and found.
#include <vector>

#include "audit/audit_log.h"

namespace ejscope::audit {

// The documents in DI order (equal DIs in tape order).
using documents_by_di = std::vector<const audit_document*>;

// receipt.total, receipt.quantity, receipt.payments, receipt.net, receipt.vat.
void audit_receipt(const audit_document& document, audit_log& log);

// numbering.di-duplicate, numbering.di-gap, numbering.receipt-gap,
// numbering.z-gap, header.constant.
void audit_numbering(const documents_by_di& documents, audit_log& log);

// z.payments-vs-taxes, z.shift-totals, z.counts.
void audit_z_reports(const documents_by_di& documents, audit_log& log);

}  // namespace ejscope::audit
