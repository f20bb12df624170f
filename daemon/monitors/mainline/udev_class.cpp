/*
 * Wraps a GUdev client filtered to one kernel subsystem: the constructor subscribes to its uevents
 * and forwards each to the stored Event, devices() lists the subsystem's current devices, and
 * attribute() reads a sysfs value fresh. The client lives as long as the object.
 */
#include "monitors/mainline/udev_class.h"

namespace kesa {

// Adapts a plain callback into an Event that ignores the action and device, so both constructors
// share one path.
UdevClass::UdevClass(const char *subsystem, std::function<void()> changed)
    : UdevClass(subsystem,
                [changed = std::move(changed)](const char *, GUdevDevice *) { changed(); }) {}

UdevClass::UdevClass(const char *subsystem, Event event)
    : subsystem_(subsystem), event_(std::move(event)) {
    // GUdev expects a nullptr-terminated array of subsystem names.
    const gchar *subsystems[] = {subsystem_.c_str(), nullptr};
    client_.reset(g_udev_client_new(subsystems));
    g_signal_connect(client_.get(), "uevent", G_CALLBACK(on_uevent), this);
}

UdevClass::~UdevClass() {
    // The handler was connected with this as its data, so disconnecting by this stops any later
    // uevent from reaching a destroyed object.
    g_signal_handlers_disconnect_by_data(client_.get(), this);
}

std::vector<ObjectOwner<GUdevDevice>> UdevClass::devices() const {
    std::vector<ObjectOwner<GUdevDevice>> devices;
    GList *listed = g_udev_client_query_by_subsystem(client_.get(), subsystem_.c_str());
    for (GList *entry = listed; entry != nullptr; entry = entry->next) {
        devices.emplace_back(static_cast<GUdevDevice *>(entry->data));
    }
    g_list_free(listed); /* the devices are owned above */
    return devices;
}

std::optional<std::string> UdevClass::attribute(GUdevDevice *device, const char *name) {
    const gchar *value = g_udev_device_get_sysfs_attr_uncached(device, name);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string text(value);
    // Trims trailing spaces and newlines, e.g. "Charging\n" becomes "Charging"; an all-blank value
    // gives npos + 1 == 0 and ends empty.
    text.erase(text.find_last_not_of(" \n") + 1);
    return text;
}

void UdevClass::on_uevent(GUdevClient *, const char *action, GUdevDevice *device, gpointer self) {
    static_cast<UdevClass *>(self)->event_(action, device);
}

} // namespace kesa
