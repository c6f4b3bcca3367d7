#pragma once
// Reads a tape text into the audit's documents. The audit reads the XML
// itself rather than the walk's model: it needs values the model does not
// keep (rounding on payments, PP/PT lines, NI children of VD, the rounding
// sums of a Z-report) and exact kopecks where the model holds floats.
#include <string_view>
#include <vector>

#include "audit/audit_tape.h"

namespace ejscope::audit {

// Every DAT child of the envelope, in tape order; each top-level element is
// parsed on its own, as the walk does. Unknown elements and attributes are
// passed over. Throws walk_error for a text that is not well-formed, larger
// than a tape may be, or holding a number attribute that is not a number.
std::vector<audit_document> read_audit_tape(std::string_view text);

}  // namespace ejscope::audit
