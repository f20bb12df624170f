// The interactive simulator's hands on a machine of the mainline profile: the same facts as
// on the handset, changed where a current distribution reports them, with what each source
// reported told after the change.
#pragma once

#include <set>
#include <string>

#include "controls.h"
#include "daemon_catch_up.h"
#include "daemon_view.h"
#include "handset.h"
#include "source_reports.h"

namespace simulate {

// Headphones through the sound card's jack control, the USB cable through the USB power
// supply, offline mode through the radio switches, calls through ModemManager, the charger
// through UPower, the routing through the configured mixer element, audio through the card's
// playback substream as the kernel reports it in /proc/asound, and polkit's answer.
class MainlineControls final : public Controls {
  public:
    MainlineControls(sim::Handset &handset, DaemonView &view)
        : handset_(handset), view_(view), reports_(handset), catch_up_(handset) {
        if (handset.options().radio_index >= 0) {
            modulators_.insert(handset.options().radio_index);
            next_index_ = handset.options().radio_index + 1;
        }
    }

    void headphones(bool in) override;
    // What the cable is plugged into: "host" (a computer's port), "charger" (a wall charger)
    // or "none".
    void usb(const std::string &plugged_into) override;
    void device_mode(bool offline) override;
    void call(bool active) override;
    void charger(bool connected) override;
    void audio(bool playing) override;
    void mixer(bool on) override;
    // The region is the configuration file's: says so.
    void region(int code) override;
    void authorization(bool allowed) override;
    // "in": a modulator at a /dev/radioN that had none yet; "out": the first one plugged in
    // goes.
    void modulator(bool in) override;

    // "headphones out, USB none, radio switches unblocked, no call, charger off, audio
    // stopped, routing off, authorization allow".
    std::string describe() const override;

  private:
    bool daemon_running() { return !view_.owner().empty(); }
    // Waits until the daemon has read the sound card after a change of its controls or its
    // playback.
    void wait_for_card_reads();
    // Tells the signals a service sent and waits until the daemon has handled them.
    void tell_service(const std::string &service);
    void tell_device(const std::string &report);

    sim::Handset &handset_;
    DaemonView &view_;
    SourceReports reports_;
    DaemonCatchUp catch_up_;
    bool headphones_in_ = false;
    std::string usb_ = "none";
    bool offline_ = false;
    bool call_active_ = false;
    bool charger_connected_ = false;
    bool playing_ = false;
    bool routed_ = false;
    bool allowed_ = true;
    // The /dev/radioN of the modulators plugged in now, in order of N.
    std::set<int> modulators_;
    // The N for the next one plugged in (the testbed cannot make a node twice).
    int next_index_ = 0;
};

} // namespace simulate
