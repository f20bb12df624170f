#include "root/mainline/mainline_profile.h"

#include <glib.h>

#include <filesystem>

#include "kesa_names.h"
#include "bus/mainline/set_authorization.h"
#include "drivers/mainline/polkit_client.h"
#include "drivers/mainline/state_file.h"
#include "monitors/audio_link.h"
#include "monitors/mainline/card_playback.h"
#include "monitors/mainline/modem_call_monitor.h"
#include "monitors/mainline/power_supply_monitor.h"
#include "monitors/mainline/radio_switch_monitor.h"
#include "monitors/mainline/sound_card_monitor.h"
#include "monitors/mainline/upower_charger_monitor.h"
#include "report/report.h"

namespace kesa {

namespace {

/* /proc/asound, or the folder that KESAD_ASOUND_DIR names. */
std::filesystem::path asound_folder() {
    const char *named = g_getenv(kAsoundFolderVariable);
    return named != nullptr && *named != '\0' ? named : kAsoundFolder;
}

/* Audio from the kernel: the configured card's playback substreams, read with its controls. */
std::optional<CardPlayback> card_playback(const Configuration &configuration) {
    if (configuration.audio_source != AudioSource::kernel) {
        return std::nullopt;
    }
    return CardPlayback(asound_folder(), configuration.sound_card);
}

/* Audio from an audio server that runs for the whole system: its configured sink. A server
 * that runs per user is out of a system service's reach, so this is chosen in the
 * configuration only. */
std::unique_ptr<AudioLink> audio_link(const Configuration &configuration,
                                      PlatformListener &listener) {
    if (configuration.audio_source != AudioSource::audio_server) {
        return nullptr;
    }
    return std::make_unique<AudioLink>(listener, configuration.sink.value_or(kDefaultSink));
}

/* Every source may be missing at start or go later: each monitor reports that once and takes
 * the fact as absent until the source is back, so none of them fails the start. */
class MainlineMonitors final : public PlatformMonitors {
  public:
    MainlineMonitors(const Configuration &configuration, PlatformListener &listener)
        : sound_card_(listener, {configuration.sound_card, configuration.jack_control},
                      {configuration.sound_card, configuration.routing_element.value_or("")},
                      card_playback(configuration)),
          power_supplies_(listener), radio_switches_(listener), calls_(listener),
          charger_(listener), audio_(audio_link(configuration, listener)) {}

    bool start() override {
        sound_card_.start();
        power_supplies_.start();
        radio_switches_.start();
        calls_.start();
        charger_.start();
        if (audio_) {
            audio_->start();
        }
        return true;
    }

  private:
    SoundCardMonitor sound_card_;
    PowerSupplyMonitor power_supplies_;
    RadioSwitchMonitor radio_switches_;
    ModemCallMonitor calls_;
    UpowerChargerMonitor charger_;
    std::unique_ptr<AudioLink> audio_;
};

class MainlineParts final : public ProfileParts {
  public:
    /* The state file in $STATE_DIRECTORY or the standard state folder; a state folder that is
     * not an absolute path ends the start-up. */
    std::unique_ptr<SettingsStore> settings_store() const override {
        const char *named = g_getenv(kStateFolderVariable);
        std::optional<std::string> folder = state_folder_path(named);
        if (!folder) {
            report::fatal(text::kStateFolderNotAbsolute, named);
        }
        return std::make_unique<StateFile>(StateFolder(*folder));
    }

    /* The configuration's region. */
    RegionQuery region_query(const Configuration &configuration, DBusGConnection *) const override {
        return [code = configuration.region] { return std::optional<uint8_t>(code); };
    }

    /* The callers polkit allows. */
    std::unique_ptr<HeldSets> set_authorization(DBusGConnection *connection, PropertySetter &calls,
                                                CallActivity &activity) const override {
        return std::make_unique<SetAuthorization>(connection, KESA_OBJECT_PATH,
                                                  std::make_unique<PolkitClient>(kControlAction),
                                                  calls, activity);
    }

    std::unique_ptr<PlatformMonitors> monitors(const Configuration &configuration,
                                               DBusGConnection *,
                                               PlatformListener &listener) const override {
        return std::make_unique<MainlineMonitors>(configuration, listener);
    }
};

} // namespace

const ProfileParts &mainline_profile_parts() {
    static const MainlineParts parts;
    return parts;
}

} // namespace kesa
