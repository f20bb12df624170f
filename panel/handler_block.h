// Holds a GObject signal handler blocked while the window shows a value that came from the
// service, so that showing it does not send it back as a change.
#pragma once

#include <glib-object.h>

namespace kesapanel {

class HandlerBlock {
  public:
    HandlerBlock(gpointer instance, gulong handler) : instance_(instance), handler_(handler) {
        g_signal_handler_block(instance_, handler_);
    }
    ~HandlerBlock() { g_signal_handler_unblock(instance_, handler_); }
    HandlerBlock(const HandlerBlock &) = delete;
    HandlerBlock &operator=(const HandlerBlock &) = delete;

  private:
    gpointer instance_;
    gulong handler_;
};

} // namespace kesapanel
