/*
 * Opens V4L2 radio nodes and keeps those whose capabilities hold a modulator. open_modulator
 * checks one path and says why it fails. find_modulator lists /dev/radioN in numeric order and
 * hands back the first node that open_modulator accepts.
 */
#include "drivers/v4l2/modulator_probe.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "report/messages.h"

namespace kesa {

namespace {

constexpr const char *kDeviceFolder = "/dev";
constexpr std::string_view kRadioPrefix = "radio";

// Lets unique_ptr close the directory stream on every return from radio_numbers.
struct DirectoryClose {
    void operator()(DIR *directory) const { closedir(directory); }
};

/* N of a name "radioN"; nothing for any other name. */
std::optional<unsigned long> radio_number(std::string_view name) {
    // Rejects names without the prefix and the bare prefix, so an empty digit string never reaches
    // from_chars.
    if (name.substr(0, kRadioPrefix.size()) != kRadioPrefix || name.size() == kRadioPrefix.size()) {
        return std::nullopt;
    }
    std::string_view digits = name.substr(kRadioPrefix.size());
    unsigned long number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // A trailing non-digit, a sign or a number too large for unsigned long means the name is not a
    // radio node: "radio1a" and "radio-1" give nothing, and "radio12" gives 12.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

std::vector<unsigned long> radio_numbers() {
    std::vector<unsigned long> numbers;
    std::unique_ptr<DIR, DirectoryClose> directory(opendir(kDeviceFolder));
    if (!directory) {
        return numbers;
    }
    while (const dirent *entry = readdir(directory.get())) {
        if (std::optional<unsigned long> number = radio_number(entry->d_name)) {
            numbers.push_back(*number);
        }
    }
    // readdir gives names in no set order, and sorting the numbers puts radio2 before radio10.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

ModulatorOpening open_modulator(const std::string &path) {
    UniqueFd fd(open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd.valid()) {
        // errno is kept before strerror and the string building below can change it.
        const int error = errno;
        return {std::nullopt, path + ": " + std::strerror(error), error == EBUSY};
    }
    ModulatorNode node(std::move(fd), path);
    uint32_t capabilities = 0;
    if (!node.query_capabilities(capabilities)) {
        const int error = errno;
        return {std::nullopt,
                path + ": " + text::kCapabilitiesNotRead + ": " + std::strerror(error),
                error == EBUSY};
    }
    // The node made above is dropped with this return, and held_elsewhere stays false.
    if ((capabilities & V4L2_CAP_MODULATOR) == 0) {
        return {std::nullopt, path + ": " + text::kNoModulatorCapability};
    }
    return {std::move(node), {}};
}

std::optional<ModulatorNode> find_modulator() {
    for (unsigned long number : radio_numbers()) {
        std::string path =
            std::string(kDeviceFolder) + "/" + std::string(kRadioPrefix) + std::to_string(number);
        if (ModulatorOpening opening = open_modulator(path); opening.node) {
            return std::move(opening.node);
        }
    }
    return std::nullopt;
}

} // namespace kesa
