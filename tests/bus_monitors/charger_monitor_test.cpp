// The charger from the power service's line-power devices.
#include "base/bus_call.h"
#include "base/bus_config.h"
#include "base/fake_upower.h"
#include "base/text_file.h"
#include "base/wait_until.h"
#include "error_capture.h"
#include "monitors/mainline/upower_charger_monitor.h"
#include "recording_listener.h"
#include "system_bus_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bus_monitors {
namespace {

using Readings = std::vector<std::string>;

// The whole line printed when the power service is absent; counted to check it appears once per
// absence and never when the service is present at start.
constexpr const char *kServiceMissing = "kesad: ERROR: No power service: taking no charger "
                                        "(org.freedesktop.UPower)";

class ChargerMonitor : public ::testing::Test {
  protected:
    // The monitor is dropped before the service stops; the error capture, declared first, is
    // destroyed last and catches output up to then.
    void TearDown() override {
        monitor.reset();
        service.stop();
    }

    // Starts the monitor and waits for its first reading.
    void start_monitor() {
        monitor = std::make_unique<kesa::UpowerChargerMonitor>(listener);
        monitor->start();
        ASSERT_TRUE(listener.wait_for(1));
    }
    // Waits for `count` more readings and answers those that came since the last call.
    Readings next(std::size_t count) {
        // seen_ counts readings already returned: with seen_ 2 and count 1 this waits for 3 in all
        // and returns every reading from index 2 on.
        const std::size_t wanted = seen_ + count;
        EXPECT_TRUE(listener.wait_for(wanted)) << "waiting for " << count << " more";
        Readings fresh(listener.readings.begin() + static_cast<std::ptrdiff_t>(seen_),
                       listener.readings.end());
        seen_ = listener.readings.size();
        return fresh;
    }

    ErrorCapture errors;
    sim::FakeUpower service{SystemBusEnvironment::address()};
    RecordingListener listener;
    std::unique_ptr<kesa::UpowerChargerMonitor> monitor;

  private:
    std::size_t seen_ = 0;
};

// The devices the service has when the monitor starts, and the first reading.
struct StartCase {
    const char *name;
    // Run on the started service before the monitor starts, to give it its devices.
    std::function<void(sim::FakeUpower &)> devices;
    const char *first_reading;

    // Names a failing case by its name field.
    friend void PrintTo(const StartCase &start, std::ostream *out) { *out << start.name; }
};

class ChargerAtStart : public ChargerMonitor, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ChargerAtStart, TheFirstReadingIsTheDevicesOne) {
    ASSERT_TRUE(service.start());
    GetParam().devices(service);
    start_monitor();
    EXPECT_EQ(next(1), Readings{GetParam().first_reading});
    EXPECT_EQ(errors.count(kServiceMissing), 0);
}

// Only line-power devices decide: an online one reads "charger on", an offline one or a battery
// "charger off".
INSTANTIATE_TEST_SUITE_P(
    Devices, ChargerAtStart,
    ::testing::Values(
        StartCase{"None", [](sim::FakeUpower &) {}, "charger off"},
        StartCase{"MainsOnline", [](sim::FakeUpower &s) { s.add_line_power("AC", true); },
                  "charger on"},
        StartCase{"MainsOffline", [](sim::FakeUpower &s) { s.add_line_power("AC", false); },
                  "charger off"},
        StartCase{"BatteryOnly", [](sim::FakeUpower &s) { s.add_battery("BAT0"); }, "charger off"},
        StartCase{"SecondMainsOnline",
                  [](sim::FakeUpower &s) {
                      // One offline mains, a battery and one online USB supply: a single online
                      // line-power device is enough.
                      s.add_line_power("AC", false);
                      s.add_battery("BAT0");
                      s.add_line_power("USB", true);
                  },
                  "charger on"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChargerMonitor, AnyOnlineMainsIsACharger) {
    ASSERT_TRUE(service.start());
    const std::string mains = service.add_line_power("AC", false);
    start_monitor();
    ASSERT_EQ(next(1), Readings{"charger off"});

    // Each change of an online property or of the device list gives one reading, even when it
    // stays "charger on", as adding the online dock does.
    ASSERT_TRUE(service.set_online(mains, true));
    EXPECT_EQ(next(1), Readings{"charger on"});
    const std::string dock = service.add_line_power("DOCK", true);
    EXPECT_EQ(next(1), Readings{"charger on"});
    ASSERT_TRUE(service.set_online(mains, false));
    EXPECT_EQ(next(1), Readings{"charger on"}) << "the dock still supplies";
    ASSERT_TRUE(service.remove_device(dock));
    EXPECT_EQ(next(1), Readings{"charger off"});
}

TEST_F(ChargerMonitor, OtherDevicesTellNothing) {
    ASSERT_TRUE(service.start());
    const std::string mains = service.add_line_power("AC", false);
    start_monitor();
    ASSERT_EQ(next(1), Readings{"charger off"});

    // Adding a battery, changing its percentage and removing it give no reading; since next()
    // returns every reading since the last call, any of them would show up before the mains' one.
    const std::string battery = service.add_battery("BAT0");
    ASSERT_TRUE(service.set_percentage(battery, 20.0));
    ASSERT_TRUE(service.remove_device(battery));
    ASSERT_TRUE(service.set_online(mains, true));
    EXPECT_EQ(next(1), Readings{"charger on"}) << "nothing before the mains' own change";
}

TEST_F(ChargerMonitor, AMissingServiceIsNoChargerUntilItComes) {
    start_monitor();
    EXPECT_EQ(next(1), Readings{"charger off"});
    EXPECT_EQ(errors.count(kServiceMissing), 1);

    ASSERT_TRUE(service.start());
    // The service appearing gives a reading before any device exists.
    EXPECT_EQ(next(1), Readings{"charger off"}) << "its devices, none yet";
    service.add_line_power("AC", true);
    EXPECT_EQ(next(1), Readings{"charger on"});
    EXPECT_EQ(errors.count(kServiceMissing), 1);
}

TEST_F(ChargerMonitor, ARestartedServiceIsFollowedAfresh) {
    ASSERT_TRUE(service.start());
    service.add_line_power("AC", true);
    start_monitor();
    ASSERT_EQ(next(1), Readings{"charger on"});

    // Stopping the service reads as no charger and prints the missing line once.
    service.stop();
    EXPECT_EQ(next(1), Readings{"charger off"});
    EXPECT_EQ(errors.count(kServiceMissing), 1);
    ASSERT_TRUE(service.start());
    EXPECT_EQ(next(1), Readings{"charger off"}) << "a new run without devices";
    const std::string mains = service.add_line_power("AC", true);
    EXPECT_EQ(next(1), Readings{"charger on"});
    ASSERT_TRUE(service.set_online(mains, false));
    EXPECT_EQ(next(1), Readings{"charger off"}) << "the new run's device is followed";
    EXPECT_EQ(errors.count(kServiceMissing), 1);
}

/* An activation file for the power service in the test bus's service folder: the bus starts the
 * stand-in when a client asks for the name. Taken away again, with any instance the bus started,
 * so that other tests meet a bus without it. */
class ActivatablePowerService {
  public:
    // The activation file gives the bus name, runs the python dbusmock upower template against the
    // test bus's address, and reload_config() makes the bus read it.
    ActivatablePowerService() {
        sim::write_text_file(file_, "[D-BUS Service]\nName=" + std::string(kBusName) +
                                        "\nExec=/usr/bin/env DBUS_SYSTEM_BUS_ADDRESS='" +
                                        SystemBusEnvironment::address() +
                                        "' /usr/bin/python3 -m dbusmock --system --template "
                                        "upower\nUser=root\n");
        SystemBusEnvironment::reload_config();
    }
    ~ActivatablePowerService() {
        // The file is removed and the configuration reloaded first, so the name is no longer
        // startable by the time the instance is stopped.
        std::filesystem::remove(file_);
        SystemBusEnvironment::reload_config();
        if (std::optional<pid_t> started = owner()) {
            // An owner means the bus started an instance; SIGTERM ends it, and the wait, up to 10
            // s, is for the name to have no owner.
            kill(*started, SIGTERM);
            EXPECT_TRUE(sim::wait_until([this] { return !owner(); }, std::chrono::seconds(10)))
                << "the started power service did not end";
        }
    }
    ActivatablePowerService(const ActivatablePowerService &) = delete;
    ActivatablePowerService &operator=(const ActivatablePowerService &) = delete;

    // The process id of the name's current owner on the test bus, empty when no one owns it.
    std::optional<pid_t> owner() { return sim::name_owner_pid(connection_.get(), kBusName); }

  private:
    static constexpr const char *kBusName = "org.freedesktop.UPower";
    std::filesystem::path file_ =
        SystemBusEnvironment::service_dir() / "org.freedesktop.UPower.service";
    // Its own connection to the test bus, opened by address, for asking who owns the name.
    kesa::ObjectOwner<GDBusConnection> connection_ =
        sim::open_bus_connection(SystemBusEnvironment::address());
};

TEST_F(ChargerMonitor, StartingToFollowTheServiceHasTheBusStartIt) {
    ActivatablePowerService activatable;
    // No owner yet, so a running power service could only come from the bus starting it for the
    // monitor.
    ASSERT_FALSE(activatable.owner()) << "the power service runs before the monitor starts";
    start_monitor();
    EXPECT_EQ(next(1), Readings{"charger off"}) << "the started service's devices: none";
    // A service the bus starts on request counts as present: no missing line, and its empty device
    // list reads as no charger.
    EXPECT_EQ(errors.count(kServiceMissing), 0) << "the service was taken as missing";
    EXPECT_TRUE(activatable.owner()) << "the bus did not start the service";
}

} // namespace
} // namespace bus_monitors
