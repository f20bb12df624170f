// An in-process transmitter object on an emulated chip and radio node, with real GConf.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

#include "base/private_bus.h"
#include "base/temp_dir.h"
#include "devices/chip_device.h"
#include "devices/radio_node.h"
#include "devices/testbed.h"
#include "kesa_object.h"

namespace component {

// One session bus with gconfd for the whole test program: the settings client of a process
// is a singleton bound to the bus it first met.
class SettingsEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        home_ = std::make_unique<sim::TempDir>();
        bus_ = sim::PrivateBus::session(home_->path());
        g_setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), TRUE);
        g_setenv("HOME", home_->path().c_str(), TRUE);
    }
    void TearDown() override {
        bus_.reset();
        home_.reset();
    }

  private:
    std::unique_ptr<sim::TempDir> home_;
    std::unique_ptr<sim::PrivateBus> bus_;
};

// A timer as the main context holds it.
struct ArmedTimer {
    GSourceFunc callback;
    gint64 ms_left;
};

inline std::optional<ArmedTimer> armed_timer(guint id) {
    if (id == 0) {
        return std::nullopt;
    }
    GSource *source = g_main_context_find_source_by_id(nullptr, id);
    if (source == nullptr || g_source_is_destroyed(source)) {
        return std::nullopt;
    }
    GSourceFunc callback = nullptr;
    gpointer data = nullptr;
    source->callback_funcs->get(source->callback_data, source, &callback, &data);
    gint64 left = (g_source_get_ready_time(source) - g_get_monotonic_time()) / 1000;
    return ArmedTimer{callback, left};
}

// Expects `id` to name a live timer with that callback, due in about `interval_ms`.
inline void expect_timer(guint id, GSourceFunc callback, gint64 interval_ms) {
    std::optional<ArmedTimer> timer = armed_timer(id);
    ASSERT_TRUE(timer) << "no timer armed";
    EXPECT_EQ(timer->callback, callback);
    EXPECT_LE(timer->ms_left, interval_ms + 1000);
    EXPECT_GE(timer->ms_left, interval_ms - 1500);
}

// A transmitter object that start-up would have left "disabled" in region 2 with a
// calibrated power of 150, its radio node open and its settings client connected.
class Rig : public ::testing::Test {
  protected:
    void SetUp() override {
        testbed_ = std::make_unique<sim::Testbed>();
        chip_ = std::make_unique<sim::ChipDevice>(*testbed_);
        radio_ = std::make_unique<sim::RadioNode>(*testbed_);
        obj = static_cast<KesaObject *>(g_object_new(kesa_object_get_type(), nullptr));
        obj->gconf_client = gconf_client_get_default();
        obj->radio_fd = open("/dev/radio0", O_RDWR);
        ASSERT_GE(obj->radio_fd, 0);
        obj->freq_min = 88100;
        obj->freq_max = 107900;
        obj->freq_step = 100;
        obj->frequency = 88100;
        obj->calibrated_power_level = 150;
        kesa_object_set_state(obj, "disabled");
    }
    void TearDown() override {
        for (guint *timer : {&obj->idle_exit_timer, &obj->resume_timer, &obj->auto_off_timer}) {
            kesa_object_remove_timer(timer);
        }
        /* Announcements queued by the test are dropped with the object. */
        while (g_idle_remove_by_data(obj)) {
        }
        close(obj->radio_fd);
        g_object_unref(obj->gconf_client);
        g_object_unref(obj);
        radio_.reset();
        chip_.reset();
        testbed_.reset();
    }

    sim::Testbed &testbed() { return *testbed_; }
    sim::ChipDevice &chip() { return *chip_; }
    sim::RadioNode &radio() { return *radio_; }

    KesaObject *obj = nullptr;

  private:
    std::unique_ptr<sim::Testbed> testbed_;
    std::unique_ptr<sim::ChipDevice> chip_;
    std::unique_ptr<sim::RadioNode> radio_;
};

} // namespace component
