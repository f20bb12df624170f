/*
 * Checks sim::UsbSupply's two emulated attribute files: both start as "0\n", set and set_charger
 * make them read exactly the given text, and removing them makes the open fail. A later set brings
 * the file back, even with empty content.
 */
#include "testbed.h"
#include "usb_supply.h"

#include "fd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Reads at most 8 bytes through the emulated path; answers nothing when the open fails.
std::optional<std::string> read_emulated(std::string_view path) {
    Fd file(std::string(path).c_str(), O_RDONLY);
    if (!file.valid())
        return std::nullopt;
    char buffer[8];
    ssize_t count = read(file.get(), buffer, sizeof buffer);
    // A failed read or an empty file gives an empty string; eight bytes cover the values used
    // here.
    return std::string(buffer, count > 0 ? static_cast<std::size_t>(count) : 0);
}

TEST(UsbSupply, AttributesStartAtZeroAndFollowTheTest) {
    sim::Testbed testbed;
    sim::UsbSupply usb(testbed);
    EXPECT_EQ(read_emulated(sim::UsbSupply::kVbusPath), "0\n");
    EXPECT_EQ(read_emulated(sim::UsbSupply::kChargerPath), "0\n");

    usb.set("1\n");
    usb.set_charger("1");
    EXPECT_EQ(read_emulated(sim::UsbSupply::kVbusPath), "1\n");
    EXPECT_EQ(read_emulated(sim::UsbSupply::kChargerPath), "1");

    usb.remove();
    usb.remove_charger();
    EXPECT_EQ(read_emulated(sim::UsbSupply::kVbusPath), std::nullopt);
    EXPECT_EQ(read_emulated(sim::UsbSupply::kChargerPath), std::nullopt);

    usb.set("");
    EXPECT_EQ(read_emulated(sim::UsbSupply::kVbusPath), "");
}

} // namespace
