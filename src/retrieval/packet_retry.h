#pragma once
// The range exchange of the packet mode with recovery: a document dropped
// for its CRC, cut, or lost when the stream stopped is asked again, from
// that document up to the next one that came whole, at most
// max_range_retries times per document; then it stays incomplete.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/gateway_link.h"
#include "link/retry_counter.h"
#include "link/timeouts.h"
#include "retrieval/packet_assembly.h"
#include "retrieval/text_limits.h"
#include "protocol/number_kind.h"

namespace ejscope {

constexpr int max_range_retries = 2;

// As exchange_range, over as many exchanges as the recovery needs. The
// documents that came whole are appended to xml_lines once each, in
// ascending number order; `incomplete` names those still missing, `retried`
// those asked again; `whole` holds when the register ended every stream and
// nothing stayed missing. Each range asked again is noted in retries (when set).
range_outcome exchange_range_recovering(gateway_link& link, const timeouts& limits, std::int32_t a, std::int32_t b,
                                        number_kind kind, std::vector<std::string>& xml_lines,
                                        const std::function<void(std::int32_t)>& on_packet, const text_limits& sizes,
                                        retry_counter* retries);

}  // namespace ejscope
