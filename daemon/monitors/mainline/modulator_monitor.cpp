#include "monitors/mainline/modulator_monitor.h"

#include <string_view>

#include "drivers/v4l2/modulator_probe.h"
#include "report/report.h"

namespace kesa {

namespace {

constexpr const char *kSubsystem = "video4linux";
/* FM modulators register as radio nodes; video and other nodes are never opened. */
constexpr std::string_view kRadioName = "radio";

std::optional<std::string> device_file(GUdevDevice *device) {
    const gchar *file = g_udev_device_get_device_file(device);
    if (file == nullptr) {
        return std::nullopt;
    }
    return std::string(file);
}

bool is_radio_node(GUdevDevice *device) {
    const gchar *name = g_udev_device_get_name(device);
    return name != nullptr && std::string_view(name).substr(0, kRadioName.size()) == kRadioName;
}

/* The node's path or one of its links. */
bool known_as(GUdevDevice *device, const std::string &path) {
    if (device_file(device) == path) {
        return true;
    }
    const gchar *const *links = g_udev_device_get_device_file_symlinks(device);
    for (; links != nullptr && *links != nullptr; ++links) {
        if (path == *links) {
            return true;
        }
    }
    return false;
}

} // namespace

ModulatorMonitor::ModulatorMonitor(ModulatorSlot &slot, std::optional<std::string> pinned)
    : slot_(slot), pinned_(std::move(pinned)) {
    slot_.on_lost([this] { lost(); });
}

ModulatorMonitor::~ModulatorMonitor() {
    slot_.on_lost(nullptr);
}

void ModulatorMonitor::start() {
    nodes_ = std::make_unique<UdevClass>(
        kSubsystem, [this](const char *action, GUdevDevice *device) { event(action, device); });
    if (slot_.occupied()) {
        report::formatted_line(text::kMainlineProfileLine, slot_.description().c_str());
    } else if (!take_present()) {
        report::formatted_line(text::kMainlineProfileLine, text::kNoModulatorConnected);
    }
    presence_check_.arm_repeating(kModulatorCheckInterval, [this] { slot_.check_present(); });
}

void ModulatorMonitor::event(const char *action, GUdevDevice *device) {
    const std::string_view what = action != nullptr ? action : "";
    if (what == "remove" && holds(device)) {
        const std::string path = slot_.path().value_or("");
        slot_.release();
        take_present(path);
    } else if (what == "add" && !slot_.occupied() && !slot_.loss_pending() && wanted(device)) {
        if (std::optional<std::string> path = device_file(device)) {
            take(*path);
        }
    }
}

/* A request found the modulator gone; it is let go and told of already. Its node, which may be
 * listed until its remove event comes, is not opened again. */
void ModulatorMonitor::lost() {
    take_present(slot_.lost_path());
}

bool ModulatorMonitor::take_present(const std::string &skipped) {
    for (const ObjectOwner<GUdevDevice> &device : nodes_->devices()) {
        std::optional<std::string> path = device_file(device.get());
        if (path && *path != skipped && wanted(device.get()) && take(*path)) {
            return true;
        }
    }
    return false;
}

/* A node that is no modulator is skipped quietly, unless it is the pinned one; one that another
 * process holds open (a driver that allows one open at a time) is said so. */
bool ModulatorMonitor::take(const std::string &path) {
    ModulatorOpening opening = open_modulator(path);
    if (!opening.node) {
        if (pinned_) {
            report::error(text::kNamedNodeUnusable, opening.failure.c_str());
        } else if (opening.held_elsewhere) {
            report::formatted_line(text::kModulatorHeldElsewhere, path.c_str());
        }
        return false;
    }
    if (!slot_.insert(std::move(*opening.node))) {
        return false;
    }
    if (slot_.occupied()) {
        report::formatted_line(text::kModulatorConnected, slot_.description().c_str());
    }
    return true;
}

bool ModulatorMonitor::wanted(GUdevDevice *device) const {
    return pinned_ ? known_as(device, *pinned_) : is_radio_node(device);
}

bool ModulatorMonitor::holds(GUdevDevice *device) const {
    std::optional<std::string> path = slot_.path();
    return path && known_as(device, *path);
}

} // namespace kesa
