#include "monitors/mainline/sound_card_monitor.h"

#include "report/report.h"

namespace kesa {

namespace {

std::optional<ControlElement> element(ControlInterface interface, CardControlName control) {
    if (control.name.empty()) {
        return std::nullopt;
    }
    return ControlElement(interface, std::move(control.card), std::move(control.name));
}

/* Reads a control: its state when it is to be told, a control that cannot be read counting
 * as off. */
std::optional<bool> reading_to_tell(ControlElement &control, FollowedFact &fact) {
    ControlReading reading = control.read();
    bool on = reading.on.value_or(false);
    if (reading.on ? fact.read(on) : fact.missing(reading.problem)) {
        return on;
    }
    return std::nullopt;
}

} // namespace

/* The listener starts with audio not routed and no sink running; it is told each of them only
 * when it changes. */
SoundCardMonitor::SoundCardMonitor(PlatformListener &listener, CardControlName jack,
                                   CardControlName routing, std::optional<CardPlayback> playback,
                                   std::chrono::milliseconds interval)
    : listener_(listener), interval_(interval),
      jack_(element(ControlInterface::card, std::move(jack))),
      routing_(element(ControlInterface::mixer, std::move(routing))),
      playback_(std::move(playback)), plugged_(text::kNoJackControl),
      routed_(text::kNoRoutingElement, false), playing_(text::kNoCardPlayback, false) {}

void SoundCardMonitor::start() {
    if (!jack_) {
        listener_.headphones_read(false);
    }
    if (!routing_ && routed_.read(true)) {
        listener_.mixer_routing_changed(true);
    }
    poll();
    poll_.arm_repeating(interval_, [this] { poll(); });
}

void SoundCardMonitor::poll() {
    if (jack_) {
        if (std::optional<bool> plugged = reading_to_tell(*jack_, plugged_)) {
            listener_.headphones_read(*plugged);
        }
    }
    if (routing_) {
        if (std::optional<bool> routed = reading_to_tell(*routing_, routed_)) {
            listener_.mixer_routing_changed(*routed);
        }
    }
    if (playback_) {
        PlaybackReading reading = playback_->read();
        bool running = reading.running.value_or(false);
        if (reading.running ? playing_.read(running) : playing_.missing(reading.problem)) {
            listener_.sink_running_read(running);
        }
    }
}

} // namespace kesa
