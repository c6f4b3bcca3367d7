#pragma once
// The tape text a request would have assembled, built from the archive
// alone: the documents a request by numbers or by dates brings, in the order
// the register sends them (ascending number), inside the same envelope, so
// that walking and rendering it gives what a fetch of them shows.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/tape_archive.h"

namespace ejscope {

struct archived_request {
  std::vector<archive_document> documents;
  std::int32_t first = 0;  // the numbers the rendering is asked for
  std::int32_t last = 0;
  bool sort = true;        // a request by numbers sorts its documents by DI, one by dates does not
};

// By numbers: Z-report numbers for document type 0, receipt numbers otherwise.
archived_request archived_by_numbers(const tape_archive& archive, const register_key& key, int document_type,
                                     std::int32_t first, std::int32_t last);
// By dates (both "YYYY-MM-DDThh:mm"): the receipts of the period's receipt numbers.
archived_request archived_by_period(const tape_archive& archive, const register_key& key, const std::string& from,
                                    const std::string& to);

// The envelope and one line per document, as temp.xml holds them.
std::string archived_tape_text(const std::vector<archive_document>& documents);

}  // namespace ejscope
