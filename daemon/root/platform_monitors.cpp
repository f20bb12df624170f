/*
 * Builds the monitors for a profile; each group is one PlatformMonitors that starts its members in
 * turn. The handset group follows platform conditions over the D-Bus connection, the mixer and the
 * audio link. The mainline group follows the sound card (jack and routing controls), power
 * supplies, radio switches, modem calls, the UPower charger and the configured sink. Members are
 * built in the order they are declared, each given the shared listener, and are started in that
 * same order.
 */
#include "root/platform_monitors.h"

#include "monitors/audio_link.h"
#include "monitors/condition_monitor.h"
#include "monitors/mainline/modem_call_monitor.h"
#include "monitors/mainline/power_supply_monitor.h"
#include "monitors/mainline/radio_switch_monitor.h"
#include "monitors/mainline/sound_card_monitor.h"
#include "monitors/mainline/upower_charger_monitor.h"
#include "monitors/mixer_monitor.h"

namespace kesa {

namespace {

class HandsetMonitors final : public PlatformMonitors {
  public:
    HandsetMonitors(DBusGConnection *connection, PlatformListener &listener)
        : conditions_(connection, listener), mixer_(listener), audio_(listener) {}

    // Only the condition watch can fail the start; the mixer and audio monitors are started
    // whatever it returns.
    bool start() override {
        bool watching = conditions_.start();
        mixer_.start();
        audio_.start();
        return watching;
    }

  private:
    ConditionMonitor conditions_;
    MixerMonitor mixer_;
    AudioLink audio_;
};

/* Every source may be missing at start or go later: each monitor reports that once and takes
 * the fact as absent until the source is back, so none of them fails the start. */
class MainlineMonitors final : public PlatformMonitors {
  public:
    // An unset routing element becomes an empty name, and an unset sink becomes kDefaultSink.
    MainlineMonitors(const Configuration &configuration, PlatformListener &listener)
        : sound_card_(listener, {configuration.sound_card, configuration.jack_control},
                      {configuration.sound_card, configuration.routing_element.value_or("")}),
          power_supplies_(listener), radio_switches_(listener), calls_(listener),
          charger_(listener), audio_(listener, configuration.sink.value_or(kDefaultSink)) {}

    // Always true, because no source here is needed for the daemon to be usable.
    bool start() override {
        sound_card_.start();
        power_supplies_.start();
        radio_switches_.start();
        calls_.start();
        charger_.start();
        audio_.start();
        return true;
    }

  private:
    SoundCardMonitor sound_card_;
    PowerSupplyMonitor power_supplies_;
    RadioSwitchMonitor radio_switches_;
    ModemCallMonitor calls_;
    UpowerChargerMonitor charger_;
    AudioLink audio_;
};

} // namespace

// Any profile other than handset gets the mainline monitors. The handset group ignores the
// configuration, and the mainline group ignores the connection.
std::unique_ptr<PlatformMonitors> make_platform_monitors(Profile profile,
                                                         const Configuration &configuration,
                                                         DBusGConnection *connection,
                                                         PlatformListener &listener) {
    if (profile == Profile::handset) {
        return std::make_unique<HandsetMonitors>(connection, listener);
    }
    return std::make_unique<MainlineMonitors>(configuration, listener);
}

} // namespace kesa
