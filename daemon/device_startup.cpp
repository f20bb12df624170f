/*
 * Puts the transmitter into a defined, switched-off state at start. It writes the fixed chip
 * attributes, opens the radio node and reads the stored frequency from GConf. It then asks
 * SystemInfo for the region code and applies that region's band, pre-emphasis and calibrated
 * power. Finally it sets the default RDS texts, restores the frequency and switches the
 * transmitter off. Region data must come before the frequency, because restore_frequency falls
 * back to freq_min and decides from the "n/a" state whether to store. The first step that fails
 * ends the start with Result::failed.
 */
#include "device_startup.h"

#include <cstdio>
#include <fcntl.h>
#include <string_view>

#include "attribute_file.h"
#include "calibration.h"
#include "enable.h"
#include "glib_owners.h"
#include "region.h"
#include "transmitter.h"

namespace {

using namespace std::string_view_literals;

// One chip attribute: its name, the exact bytes written, and the messages reported when the open
// or the write fails.
struct FixedSetting {
    const char *name;
    std::string_view bytes;
    const char *open_message;
    const char *write_message;
};

/* Stereo pilot tone and RDS programme identification, written once at start. */
constexpr FixedSetting kFixedSettings[] = {
    {"pilot_frequency", "19000\0"sv, "kesad Could not open pilot tone frequency file",
     "kesad Could not set pilot tone frequency"},
    {"pilot_enabled", "1"sv, "kesad Could not open pilot enable file",
     "kesad Could not set pilot tone"},
    {"rds_pi", "6099"sv, "kesad Could not open RDS Program Information file",
     "kesad Could not set RDS PI"},
};

// Exactly eight characters, the name "Kavri" padded with three blanks.
constexpr const char *kDefaultStationName = "Kavri   ";
constexpr const char *kDefaultRadioText = " ";

// Any result other than done stops the loop, so later attributes are left unwritten.
bool write_fixed_settings() {
    for (const FixedSetting &setting : kFixedSettings) {
        if (write_attribute_or_report(setting.name, setting.bytes, setting.open_message,
                                      setting.write_message) != Result::done) {
            return false;
        }
    }
    return true;
}

bool open_radio_node(KesaObject *obj) {
    // Tries /dev/radio0, then /dev/radio1; the first that opens is kept. If both fail, radio_fd
    // keeps the last negative result.
    for (int index = 0; index <= 1; ++index) {
        char path[50];
        snprintf(path, sizeof path, "%s%i", "/dev/radio", index);
        obj->radio_fd = open(path, O_RDONLY | O_CLOEXEC); /* kept for the life of the process */
        if (obj->radio_fd >= 0) {
            return true;
        }
    }
    perror("kesad Could not open kesa device");
    return false;
}

std::optional<guint> read_stored_frequency(KesaObject *obj) {
    kesa::ErrorSlot error;
    // The error slot, not the value, decides failure. A negative stored value wraps when cast,
    // e.g. -1 becomes 4294967295.
    gint stored = gconf_client_get_int(obj->gconf_client, kFrequencyKey, error.out());
    if (error) {
        fprintf(stderr, "Could not load kesa settings: %s\n", error->message);
        return std::nullopt;
    }
    return static_cast<guint>(stored);
}

void apply_region(KesaObject *obj, uint8_t code) {
    std::optional<RegionPlan> plan = region_plan(code);
    // An unknown code only sets "n/a". Step, limits and power level keep whatever the object
    // already held.
    if (!plan) {
        kesa_object_set_state(obj, "n/a");
        return;
    }
    obj->calibrated_power_level = read_calibrated_power(plan->standard);
    set_preemphasis(obj, plan->preemphasis);
    obj->freq_step = plan->freq_step;
    obj->freq_min = plan->freq_min;
    obj->freq_max = plan->freq_max;
}

/* Restores the stored frequency, or the band's start when it is off the grid. Where the
 * region is unavailable the fallback is not stored, so the user's choice survives a start
 * without region data. */
Result restore_frequency(KesaObject *obj, guint stored) {
    // "n/a" is set just before this call, either by apply_region or by start_device when the query
    // fails.
    StoreSetting store = kesa_object_state_is(obj, "n/a") ? StoreSetting::no : StoreSetting::yes;
    Result result = apply_frequency(obj, stored, store);
    // A rejected frequency is replaced by the band start. The result of the second call is not
    // checked, and done is returned.
    if (result == Result::rejected) {
        apply_frequency(obj, obj->freq_min, store);
        return Result::done;
    }
    return result;
}

} // namespace

std::optional<uint8_t> query_region_code(KesaObject *obj) {
    // A proxy made for this one call and released on return.
    kesa::ObjectOwner<DBusGProxy> proxy(dbus_g_proxy_new_for_name(
        obj->bus_connection, kSystemInfoName, kSystemInfoPath, kSystemInfoInterface));
    if (!proxy) {
        g_warning("Couldn't create the proxy object");
        return std::nullopt;
    }
    kesa::ErrorSlot error;
    GArray *reply = nullptr;
    gboolean ok =
        dbus_g_proxy_call(proxy.get(), "GetConfigValue", error.out(), G_TYPE_STRING, kRegionKey,
                          G_TYPE_INVALID, DBUS_TYPE_G_UCHAR_ARRAY, &reply, G_TYPE_INVALID);
    // The owner takes the reply even when the call failed, in which case reply is still null.
    kesa::ByteArrayOwner bytes(reply);
    if (!ok || !bytes || bytes->len == 0) {
        /* A failed call and an empty answer both leave the region unknown. */
        g_warning("Unable to get stored kesa settings");
        return std::nullopt;
    }
    // Only the first byte is the region code; any further bytes are ignored.
    return g_array_index(bytes.get(), guchar, 0);
}

Result start_device(KesaObject *obj) {
    if (!write_fixed_settings()) {
        return Result::failed;
    }
    if (!open_radio_node(obj)) {
        kesa_object_set_state(obj, "error");
        return Result::failed;
    }
    std::optional<guint> stored = read_stored_frequency(obj);
    if (!stored) {
        return Result::failed;
    }
    // A failed query and an unknown code both end in "n/a", and the start goes on.
    if (std::optional<uint8_t> code = query_region_code(obj)) {
        apply_region(obj, *code);
    } else {
        kesa_object_set_state(obj, "n/a");
    }
    // The results of these RDS writes are not checked.
    set_rds_ps(obj, kDefaultStationName);
    set_rds_text(obj, kDefaultRadioText);
    if (restore_frequency(obj, *stored) == Result::failed) {
        return Result::failed;
    }
    // The transmitter ends switched off whatever setting was stored.
    if (set_enabled(obj, FALSE) == Result::failed) {
        return Result::failed;
    }
    return Result::done;
}
