// Power supplies and radio switches as a udev client sees them: attributes and uevents.
#include "power_supply.h"
#include "radio_switch.h"
#include "testbed.h"
#include "base/wait_until.h"

#include <gudev/gudev.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Reads a file through its emulated path; nothing when it cannot be opened.
std::optional<std::string> read_emulated(const std::string &path) {
    // Binary mode keeps the bytes exactly as the emulated file holds them, trailing newline
    // included.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The events of one class that a udev client receives: "action name KEY=value ...".
class EventLog {
  public:
    // `keys` points to strings that must outlive the log; the tests pass literals.
    EventLog(const char *subsystem, std::vector<const char *> keys) : keys_(std::move(keys)) {
        const gchar *subsystems[] = {subsystem, nullptr};
        client_ = g_udev_client_new(subsystems);
        g_signal_connect(client_, "uevent", G_CALLBACK(on_uevent), this);
    }
    ~EventLog() {
        // Handlers are disconnected before the client is released, so no late uevent reaches a
        // destroyed log.
        g_signal_handlers_disconnect_by_data(client_, this);
        g_object_unref(client_);
    }
    EventLog(const EventLog &) = delete;
    EventLog &operator=(const EventLog &) = delete;

    // Waits for the next event and answers it.
    std::string next() {
        // Events are handed out in arrival order. On a timeout `taken_` does not advance, so the
        // next call waits for the same event again.
        std::size_t wanted = taken_ + 1;
        if (!sim::wait_until([&] { return events_.size() >= wanted; }, std::chrono::seconds(5)))
            return "no event";
        return events_[taken_++];
    }

  private:
    static void on_uevent(GUdevClient *, const char *action, GUdevDevice *device, gpointer data) {
        auto *self = static_cast<EventLog *>(data);
        std::string event = std::string(action) + " " + g_udev_device_get_name(device);
        for (const char *key : self->keys_) {
            const char *value = g_udev_device_get_property(device, key);
            // A property the event lacks shows as "(none)" rather than being left out.
            event += std::string(" ") + key + "=" + (value != nullptr ? value : "(none)");
        }
        self->events_.push_back(event);
    }

    std::vector<const char *> keys_;
    GUdevClient *client_;
    std::vector<std::string> events_;
    std::size_t taken_ = 0;
};

TEST(PowerSupply, ShowsTheSelectedPortTypeAndAnnouncesEachChange) {
    sim::Testbed testbed;
    EventLog events("power_supply", {"POWER_SUPPLY_ONLINE", "POWER_SUPPLY_USB_TYPE"});
    std::optional<sim::PowerSupply> usb;
    // The supply is created only after the log exists, so its "add" event is received.
    usb.emplace(testbed, "usb");
    EXPECT_EQ(events.next(), "add usb POWER_SUPPLY_ONLINE=0 POWER_SUPPLY_USB_TYPE=[Unknown] SDP "
                             "DCP CDP");
    const std::string folder = "/sys/class/power_supply/usb/";
    EXPECT_EQ(read_emulated(folder + "type"), "USB\n");
    EXPECT_EQ(read_emulated(folder + "online"), "0\n");

    usb->set_online(true, "DCP");
    EXPECT_EQ(events.next(),
              "change usb POWER_SUPPLY_ONLINE=1 POWER_SUPPLY_USB_TYPE=Unknown SDP [DCP] CDP");
    EXPECT_EQ(read_emulated(folder + "online"), "1\n");
    EXPECT_EQ(read_emulated(folder + "usb_type"), "Unknown SDP [DCP] CDP\n");
    // "PD" is not among the listed types, so it is refused.
    EXPECT_THROW(usb->set_online(true, "PD"), std::invalid_argument);

    usb->remove();
    // The remove event still carries the last values, while the attribute files are already gone.
    EXPECT_EQ(events.next(), "remove usb POWER_SUPPLY_ONLINE=1 POWER_SUPPLY_USB_TYPE=Unknown SDP "
                             "[DCP] CDP");
    EXPECT_EQ(read_emulated(folder + "type"), std::nullopt);
}

TEST(PowerSupply, WithoutPortTypeHasNoUsbTypeAttribute) {
    sim::Testbed testbed;
    // Without a port type, the supply gets no usb_type attribute at all.
    sim::PowerSupply mains(testbed, "ac", "Mains", std::nullopt);
    mains.set_online(true);
    EXPECT_EQ(read_emulated("/sys/class/power_supply/ac/type"), "Mains\n");
    EXPECT_EQ(read_emulated("/sys/class/power_supply/ac/online"), "1\n");
    EXPECT_EQ(read_emulated("/sys/class/power_supply/ac/usb_type"), std::nullopt);
}

TEST(RadioSwitch, AnnouncesItsArrivalAndRemoval) {
    sim::Testbed testbed;
    EventLog events("rfkill", {"RFKILL_TYPE", "RFKILL_STATE"});
    // Index 3 gives the device name rfkill3, and an unblocked switch reports state 1.
    sim::RadioSwitch bluetooth(testbed, 3, "bluetooth");
    EXPECT_EQ(events.next(), "add rfkill3 RFKILL_TYPE=bluetooth RFKILL_STATE=1");
    EXPECT_EQ(read_emulated("/sys/class/rfkill/rfkill3/type"), "bluetooth\n");
    EXPECT_EQ(read_emulated("/sys/class/rfkill/rfkill3/index"), "3\n");
    bluetooth.remove();
    EXPECT_EQ(events.next(), "remove rfkill3 RFKILL_TYPE=bluetooth RFKILL_STATE=1");
    EXPECT_EQ(read_emulated("/sys/class/rfkill/rfkill3/type"), std::nullopt);
}

// A block and the attributes and the uevent's state that show it.
struct Block {
    // The block to apply, followed by the expected soft and hard attribute text and the expected
    // state, which both the uevent and the state attribute show.
    bool soft, hard;
    const char *soft_text, *hard_text, *state;
};

class RadioSwitchBlocks : public testing::TestWithParam<Block> {};

TEST_P(RadioSwitchBlocks, ShowInBothAttributesAndTheOldState) {
    sim::Testbed testbed;
    // Created before the log, so its "add" event is not seen and the first logged event is the
    // block's "change".
    sim::RadioSwitch wlan(testbed, 0);
    EventLog events("rfkill", {"RFKILL_STATE"});
    const Block &block = GetParam();
    wlan.block(block.soft, block.hard);
    EXPECT_EQ(events.next(), std::string("change rfkill0 RFKILL_STATE=") + block.state);
    EXPECT_EQ(read_emulated("/sys/class/rfkill/rfkill0/soft"), block.soft_text);
    EXPECT_EQ(read_emulated("/sys/class/rfkill/rfkill0/hard"), block.hard_text);
    EXPECT_EQ(read_emulated("/sys/class/rfkill/rfkill0/state"), std::string(block.state) + "\n");
}

// State is 1 when unblocked, 0 when only soft blocked, and 2 whenever there is a hard block, even
// together with a soft one.
INSTANTIATE_TEST_SUITE_P(Blocks, RadioSwitchBlocks,
                         testing::Values(Block{false, false, "0\n", "0\n", "1"},
                                         Block{true, false, "1\n", "0\n", "0"},
                                         Block{false, true, "0\n", "1\n", "2"},
                                         Block{true, true, "1\n", "1\n", "2"}));

} // namespace
