/*
 * Registers the chip's I2C device and its adapter in the testbed from a text description, then
 * wraps each attribute's real file in an AttributeFile. attributes_ is filled in kAttributes
 * order, so attribute() finds the name's index in kAttributes and uses the same index into
 * attributes_.
 */
#include "chip_device.h"

#include "testbed.h"

#include <stdexcept>

namespace sim {

namespace {

// The device sits under its I2C adapter; umockdev links it into /sys/bus/i2c/devices.
constexpr std::string_view kDevicePath = "/devices/platform/i2c.2/i2c-2/2-0063";
constexpr std::string_view kAdapterPath = "/devices/platform/i2c.2/i2c-2";

std::string description() {
    // Each attribute is declared with an empty value, so every file starts empty. The adapter gets
    // its own record after a blank line.
    std::string text = "P: " + std::string(kDevicePath) + "\nE: SUBSYSTEM=i2c\n";
    for (std::string_view name : ChipDevice::kAttributes)
        text += "A: " + std::string(name) + "=\n";
    text += "\nP: " + std::string(kAdapterPath) + "\nE: SUBSYSTEM=i2c-adapter\n";
    return text;
}

} // namespace

ChipDevice::ChipDevice(Testbed &testbed) {
    testbed.add_from_string(description());
    std::string folder = testbed.real_path(kPath) + "/";
    attributes_.reserve(kAttributes.size());
    for (std::string_view name : kAttributes)
        attributes_.emplace_back(folder + std::string(name));
}

void ChipDevice::reset_all() {
    for (AttributeFile &attribute : attributes_)
        attribute.reset();
}

AttributeFile &ChipDevice::attribute(std::string_view name) {
    for (std::size_t i = 0; i < kAttributes.size(); ++i) {
        if (kAttributes[i] == name)
            return attributes_[i];
    }
    // The loop falls through only when no entry of kAttributes matches; the comparison is exact
    // and case-sensitive.
    throw std::out_of_range("sim: the chip has no attribute " + std::string(name));
}

} // namespace sim
