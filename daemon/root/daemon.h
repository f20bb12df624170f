/* The composition root: builds every part of the daemon in the start-up order, runs the main
 * loop until the daemon ends itself, and tears everything down in reverse. */
#ifndef KESA_DAEMON_H
#define KESA_DAEMON_H

#include <glib.h>

#include <memory>
#include <optional>

#include "glib_owners.h"
#include "root/idle_exit.h"
#include "bus/kesa_object.h"
#include "bus/notices.h"
#include "bus/policy_daemon_link.h"
#include "bus/property_calls.h"
#include "bus/held_sets.h"
#include "drivers/chip_holder.h"
#include "drivers/settings_store.h"
#include "bus/system_bus.h"
#include "policy/transmitter.h"
#include "root/chosen_chip.h"
#include "root/configuration.h"
#include "root/platform_monitors.h"
#include "root/profile_parts.h"
#include "root/stop_signals.h"

namespace kesa {

class Daemon final : public TransmitterEvents {
  public:
    /* Connects to the system bus and claims the service name, builds the parts of the profile
     * around the holder of the chosen chip and publishes the transmitter object. A failure ends
     * the start-up (report::FatalError). */
    Daemon(const Configuration &configuration, const ProfileParts &profile,
           std::unique_ptr<ChipHolder> chip_holder, const ChipWatch &chip_watch = {});
    Daemon(const Daemon &) = delete;
    Daemon &operator=(const Daemon &) = delete;

    /* Starts the watches and the device, then runs until the idle exit or a stop signal. The
     * exit status. */
    int run();

    /* TransmitterEvents */
    void error_notice(const char *error_id) override;
    void state_announcement() override;
    void resume_window_closed() override;

  private:
    enum class Ending { idle, stop_signal };

    void end(Ending ending);
    void hand_over();
    void finish_waiting_sets();

    struct MainLoopUnref {
        void operator()(GMainLoop *loop) const { g_main_loop_unref(loop); }
    };

    /* Declared in start-up order: destroyed in reverse. */
    ObjectOwner<KesaObject> object_;
    std::unique_ptr<GMainLoop, MainLoopUnref> loop_;
    std::unique_ptr<ChipHolder> chip_holder_;
    SystemBus bus_;
    RegionQuery region_query_;
    std::unique_ptr<SettingsStore> settings_;
    Transmitter transmitter_;
    Notices notices_;
    IdleExit idle_exit_;
    PropertyCalls calls_;
    /* Before the export: its filter sees Sets before the argument screen does. */
    std::unique_ptr<HeldSets> authorization_;
    TransmitterExport export_;
    std::unique_ptr<PlatformMonitors> monitors_;
    /* Follows a chip that comes and goes; nothing for one that stays. */
    std::unique_ptr<PlatformMonitors> chip_watch_;
    std::optional<PolicyDaemonLink> policy_link_;
    StopSignals stop_signals_;
    Ending ending_ = Ending::idle;
};

/* The whole daemon: process set-up, start-up, the main loop, the tear-down. The exit status. */
int run_daemon(int argc, char **argv);

} // namespace kesa

#endif
