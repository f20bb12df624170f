/*
 * Builds the handset profile's parts: the GConf settings store, a region query over the bus
 * connection, no set authorization and a bundle of three monitors, plus a factory for the handset
 * chip. handset_profile_parts returns one static HandsetParts, made on the first call and shared
 * by every later caller.
 */
#include "root/handset/handset_profile.h"

#include "drivers/handset/gconf_settings.h"
#include "drivers/handset/handset_chip.h"
#include "drivers/handset/system_info.h"
#include "monitors/audio_link.h"
#include "monitors/handset/condition_monitor.h"
#include "monitors/handset/mixer_monitor.h"

namespace kesa {

namespace {

class HandsetMonitors final : public PlatformMonitors {
  public:
    HandsetMonitors(DBusGConnection *connection, PlatformListener &listener)
        : conditions_(connection, listener), mixer_(listener), audio_(listener) {}

    // All three monitors are started even when the condition monitor fails; only its result is
    // returned, and Daemon::run marks the transmitter failed on false.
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

class HandsetParts final : public ProfileParts {
  public:
    std::unique_ptr<SettingsStore> settings_store() const override {
        return std::make_unique<GConfSettings>();
    }

    RegionQuery region_query(const Configuration &, DBusGConnection *connection) const override {
        // The connection is captured by value and the region is only asked for when the query is
        // called, not while the parts are built.
        return [connection] { return query_region_code(connection); };
    }

    /* Every caller the bus lets through may change the transmitter. */
    std::unique_ptr<HeldSets> set_authorization(DBusGConnection *, PropertySetter &,
                                                CallActivity &) const override {
        return nullptr;
    }

    std::unique_ptr<PlatformMonitors> monitors(const Configuration &, DBusGConnection *connection,
                                               PlatformListener &listener) const override {
        return std::make_unique<HandsetMonitors>(connection, listener);
    }
};

} // namespace

const ProfileParts &handset_profile_parts() {
    // A function-local static, initialized once (thread-safely since C++11), so the reference
    // returned stays valid for the program's life.
    static const HandsetParts parts;
    return parts;
}

std::unique_ptr<TransmitterChip> make_handset_chip() {
    return std::make_unique<HandsetChip>();
}

} // namespace kesa
