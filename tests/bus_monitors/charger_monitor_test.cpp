// The charger from the power service's line-power devices.
#include "base/fake_upower.h"
#include "error_capture.h"
#include "monitors/mainline/upower_charger_monitor.h"
#include "recording_listener.h"
#include "system_bus_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace bus_monitors {
namespace {

using Readings = std::vector<std::string>;

constexpr const char *kServiceMissing = "kesad: ERROR: No power service: taking no charger "
                                        "(org.freedesktop.UPower)";

class ChargerMonitor : public ::testing::Test {
  protected:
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
    std::function<void(sim::FakeUpower &)> devices;
    const char *first_reading;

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

} // namespace
} // namespace bus_monitors
