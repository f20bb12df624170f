/* One handler connected to a GObject signal, disconnected when its owner goes, so that no
 * callback outlives the object it calls into. The connection keeps a reference to the instance,
 * which therefore outlives the handler. */
#ifndef KESA_SIGNAL_CONNECTION_H
#define KESA_SIGNAL_CONNECTION_H

#include <glib-object.h>

#include <utility>

namespace kesa {

class SignalConnection {
  public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, const char *signal, GCallback handler, gpointer data)
        : instance_(g_object_ref(instance)),
          handler_id_(g_signal_connect(instance, signal, handler, data)) {}
    ~SignalConnection() { disconnect(); }

    SignalConnection(SignalConnection &&other) noexcept
        : instance_(std::exchange(other.instance_, nullptr)),
          handler_id_(std::exchange(other.handler_id_, 0)) {}
    SignalConnection &operator=(SignalConnection &&other) noexcept {
        if (this != &other) {
            disconnect();
            instance_ = std::exchange(other.instance_, nullptr);
            handler_id_ = std::exchange(other.handler_id_, 0);
        }
        return *this;
    }
    SignalConnection(const SignalConnection &) = delete;
    SignalConnection &operator=(const SignalConnection &) = delete;

    void disconnect() {
        if (instance_ == nullptr) {
            return;
        }
        g_signal_handler_disconnect(instance_, handler_id_);
        g_object_unref(instance_);
        instance_ = nullptr;
        handler_id_ = 0;
    }

  private:
    gpointer instance_ = nullptr;
    gulong handler_id_ = 0;
};

} // namespace kesa

#endif
