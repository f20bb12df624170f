/*
 * Keeps a client of its own on the audio server, driven by a GLib main loop and subscribed to sink
 * events. Each event raises events_ and asks for the sink's info, first queueing in asked_ the
 * event count at the time of asking. on_sink turns a reply into last_report_, stamped with that
 * queued count and the count on arrival, and pops the entry at the reply's end. wait_for_running
 * waits for a report asked after a given count that shows the wanted state.
 */
#include "sink_events.h"

#include <pulse/error.h>
#include <pulse/subscribe.h>

#include <stdexcept>

#include "base/pulse_server.h"
#include "base/wait_until.h"

namespace simulate {

namespace {

using namespace std::chrono_literals;

void unref_operation(pa_operation *operation) {
    if (operation != nullptr) {
        pa_operation_unref(operation);
    }
}

} // namespace

SinkEvents::SinkEvents(const std::string &server_address)
    : mainloop_(pa_glib_mainloop_new(nullptr), pa_glib_mainloop_free),
      context_(pa_context_new(pa_glib_mainloop_get_api(mainloop_.get()), "kesa-simulate"),
               pa_context_unref) {
    if (pa_context_connect(context_.get(), server_address.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0) {
        throw std::runtime_error(std::string("cannot connect to the audio server: ") +
                                 pa_strerror(pa_context_errno(context_.get())));
    }
    // A failed or terminated state also ends the wait early, and the check below turns it into the
    // exception.
    const bool ready = sim::wait_until(
        [this] {
            const pa_context_state_t state = pa_context_get_state(context_.get());
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        10s);
    if (!ready || pa_context_get_state(context_.get()) != PA_CONTEXT_READY) {
        throw std::runtime_error("the audio server did not accept the simulator as a client");
    }
    pa_context_set_subscribe_callback(context_.get(), on_event, this);
    unref_operation(
        pa_context_subscribe(context_.get(), PA_SUBSCRIPTION_MASK_SINK, nullptr, nullptr));
    ask_for_sink();
}

SinkEvents::~SinkEvents() {
    pa_context_set_subscribe_callback(context_.get(), nullptr, nullptr);
    pa_context_disconnect(context_.get());
}

// The count is queued before the request is sent, so on_sink finds it at the front of asked_ when
// the reply comes.
void SinkEvents::ask_for_sink() {
    asked_.push_back(events_);
    unref_operation(pa_context_get_sink_info_by_name(context_.get(), sim::PulseServer::kSinkName,
                                                     on_sink, this));
}

void SinkEvents::on_event(pa_context *, pa_subscription_event_type_t, uint32_t, void *data) {
    auto *self = static_cast<SinkEvents *>(data);
    ++self->events_;
    self->ask_for_sink();
}

// A lookup calls back once with the sink and once more with end_of_list set, or only the latter
// when there is no sink: the first records the report, the last pops the request's entry.
void SinkEvents::on_sink(pa_context *, const pa_sink_info *info, int end_of_list, void *data) {
    auto *self = static_cast<SinkEvents *>(data);
    if (self->asked_.empty()) {
        return;
    }
    if (end_of_list == 0 && info != nullptr) {
        self->last_report_ =
            Report{self->asked_.front(), self->events_, info->state == PA_SINK_RUNNING};
        return;
    }
    self->asked_.pop_front();
}

// E.g. after 3 accepts only a report asked once events_ was 4 or more, so a report of the state
// before event 4 cannot satisfy it.
std::optional<int> SinkEvents::wait_for_running(bool running, int after,
                                                std::chrono::milliseconds deadline) {
    const bool reported = sim::wait_until(
        [&] {
            return last_report_ && last_report_->asked_after > after &&
                   last_report_->running == running;
        },
        deadline);
    if (!reported) {
        return std::nullopt;
    }
    return last_report_->received_at;
}

} // namespace simulate
