#include "monitors/mainline/radio_switch_monitor.h"

#include "report/report.h"

namespace kesa {

namespace {

constexpr const char *kSubsystem = "rfkill";

/* "soft" and "hard" hold 1 while blocked. Without them (kernels before 2.6.34) the single
 * "state" tells: 0 blocked by software, 1 unblocked, 2 blocked by hardware. A switch whose
 * state cannot be read counts as unblocked. */
bool blocked(GUdevDevice *radio_switch) {
    std::optional<std::string> soft = UdevClass::attribute(radio_switch, "soft");
    std::optional<std::string> hard = UdevClass::attribute(radio_switch, "hard");
    if (soft || hard) {
        return soft == "1" || hard == "1";
    }
    std::optional<std::string> state = UdevClass::attribute(radio_switch, "state");
    return state == "0" || state == "2";
}

} // namespace

RadioSwitchMonitor::RadioSwitchMonitor(PlatformListener &listener)
    : listener_(listener), offline_(text::kNoRadioSwitch) {}

void RadioSwitchMonitor::start() {
    switches_ = std::make_unique<UdevClass>(kSubsystem, [this] { read(); });
    read();
}

void RadioSwitchMonitor::read() {
    std::vector<ObjectOwner<GUdevDevice>> switches = switches_->devices();
    bool all_blocked = true;
    for (const ObjectOwner<GUdevDevice> &radio_switch : switches) {
        all_blocked = all_blocked && blocked(radio_switch.get());
    }
    bool offline = !switches.empty() && all_blocked;
    if (switches.empty() ? offline_.missing("/sys/class/rfkill") : offline_.read(offline)) {
        listener_.device_mode_read(offline);
    }
}

} // namespace kesa
