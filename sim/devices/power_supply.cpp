/*
 * Builds a power_supply class device that starts offline and, when a USB type list is given, also
 * carries a usb_type listing, and keeps each attribute and its uevent property equal. The public
 * constructor splits the type text into words and hands them to the private constructor, which
 * stores the list before the device is built from it. set_online() checks the chosen type,
 * rewrites the listing and the online flag through write(), and then announces a single "change".
 */
#include "power_supply.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace sim {

namespace {

// No text gives an empty list, which means no usb_type attribute at all. Text that holds only
// whitespace, such as "" or "  ", throws instead. "Unknown SDP DCP CDP" gives four words.
std::vector<std::string> words(const std::optional<std::string> &text) {
    std::vector<std::string> result;
    if (!text)
        return result;
    std::istringstream stream(*text);
    for (std::string word; stream >> word;)
        result.push_back(word);
    if (result.empty())
        throw std::invalid_argument("sim: a usb_type attribute lists at least one type");
    return result;
}

// "Unknown SDP [DCP] CDP": every type, the selected one in brackets.
std::string listing(const std::vector<std::string> &types, std::string_view selected) {
    std::string text;
    for (const std::string &type : types) {
        if (!text.empty())
            text += ' ';
        text += type == selected ? "[" + type + "]" : type;
    }
    return text;
}

ClassDevice::Values attributes(const std::string &type, const std::vector<std::string> &usb) {
    ClassDevice::Values values = {{"type", type}, {"online", "0"}};
    // The first listed type starts out selected: with the defaults the text is "[Unknown] SDP DCP
    // CDP".
    if (!usb.empty())
        values.emplace_back("usb_type", listing(usb, usb.front()));
    return values;
}

ClassDevice::Values properties(const std::string &name, const std::string &type,
                               const std::vector<std::string> &usb) {
    ClassDevice::Values values = {
        {"POWER_SUPPLY_NAME", name}, {"POWER_SUPPLY_TYPE", type}, {"POWER_SUPPLY_ONLINE", "0"}};
    if (!usb.empty())
        values.emplace_back("POWER_SUPPLY_USB_TYPE", listing(usb, usb.front()));
    return values;
}

} // namespace

PowerSupply::PowerSupply(Testbed &testbed, const std::string &name, const std::string &type,
                         std::optional<std::string> usb_types)
    : PowerSupply(testbed, name, type, words(usb_types)) {}

// usb_types_ is declared before device_, so it is already filled when device_ is built from it.
// The parameter has been moved from by then, so only the member may be read here.
PowerSupply::PowerSupply(Testbed &testbed, const std::string &name, const std::string &type,
                         std::vector<std::string> usb_types)
    : usb_types_(std::move(usb_types)),
      device_(testbed, "power_supply", name, attributes(type, usb_types_),
              properties(name, type, usb_types_)) {}

void PowerSupply::set_online(bool online, std::string_view usb_type) {
    if (!usb_types_.empty()) {
        if (std::find(usb_types_.begin(), usb_types_.end(), usb_type) == usb_types_.end())
            throw std::invalid_argument("sim: the power supply lists no type " +
                                        std::string(usb_type));
        // Without a usb_type attribute the given type is neither checked nor written.
        write("usb_type", "POWER_SUPPLY_USB_TYPE", listing(usb_types_, usb_type));
    }
    write("online", "POWER_SUPPLY_ONLINE", online ? "1" : "0");
    // Both writes come before the one announcement, so a listener sees the new port type and the
    // online flag together in one "change".
    device_.announce("change");
}

// The kernel fills the uevent property from the same text as the attribute.
void PowerSupply::write(const std::string &attribute, const std::string &property,
                        const std::string &text) {
    device_.set_attribute(attribute, text);
    device_.set_property(property, text);
}

} // namespace sim
