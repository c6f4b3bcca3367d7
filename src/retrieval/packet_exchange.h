#pragma once
// One exchange of the packet stream, directly over the gateway connection:
// write the request, wait for the reply packet and read it whole.
#include <string>
#include <string_view>

#include "link/gateway_link.h"
#include "link/timeouts.h"

namespace ejscope {

// Writes the request and reads one reply packet into reply (emptied first):
// nothing when the connection is not open or no byte comes within
// stream_ms. Once bytes have come, the rest of the packet (10 header bytes,
// then 10 + L + 2 in all) is read in pieces of at most 1460 bytes, never past
// the packet's announced end.
// Implementer's choice: the rest of a packet must come within packet_rest_ms in all (one stream wait, 60 s).
// A packet cut by that limit or by a closed peer is returned as far as it came.
// Connection failures are raised as link_error.
void exchange_packet(gateway_link& link, const timeouts& limits, std::string_view request,
                     std::string& reply);

// Reads and drops the bytes the link holds until it has been quiet for
// quiet_ms (0: only what has already arrived), for at most limit_ms in all,
// so that the tail of a cut packet or a late reply is not read as the start
// of the next reply. Connection failures are raised as link_error.
void discard_stale_bytes(gateway_link& link, int quiet_ms, int limit_ms);

}  // namespace ejscope
