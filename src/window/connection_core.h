#pragma once
// The main window's working parts assembled for one run over a gateway link
// the caller owns (the command line's link that watches its waits, a test's
// or the desktop's painting link): the register session and the main
// window's logic, over the caller's view, wait window and message boxes.
#include "window/connection_window.h"
#include "link/gateway_link.h"
#include "link/platform.h"
#include "register/register_session.h"
#include "link/timeouts.h"

namespace ejscope {

class connection_core {
 public:
  connection_core(gateway_link& over, connection_view& view, wait_window& wait, message_box& messages,
                  const timeouts& t = {})
      : link(over),
        session(over, wait, messages, clk, t, [this] { return logic.reconnect_target(); }),
        logic(view, over, wait, messages, clk, session, t) {}

  gateway_link& link;
  system_clock clk;
  register_session session;
  connection_window logic;
};

}  // namespace ejscope
