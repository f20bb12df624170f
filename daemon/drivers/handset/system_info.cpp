/*
 * Asks the SystemInfo service over D-Bus for the region value and returns its first byte. When
 * there is no proxy, no reply or an empty reply, it warns and returns nothing.
 */
#include "drivers/handset/system_info.h"

#include "glib_owners.h"
#include "report/report.h"

namespace kesa {

std::optional<uint8_t> query_region_code(DBusGConnection *connection) {
    ObjectOwner<DBusGProxy> proxy(dbus_g_proxy_new_for_name(connection, kSystemInfoName,
                                                            kSystemInfoPath, kSystemInfoInterface));
    if (!proxy) {
        report::warning("%s", text::kNoProxy);
        return std::nullopt;
    }
    ErrorSlot error;
    GArray *reply = nullptr;
    gboolean ok =
        dbus_g_proxy_call(proxy.get(), "GetConfigValue", error.out(), G_TYPE_STRING, kRegionKey,
                          G_TYPE_INVALID, DBUS_TYPE_G_UCHAR_ARRAY, &reply, G_TYPE_INVALID);
    // The reply goes into an owner before the checks, so the array is released on every path that
    // got one.
    ByteArrayOwner bytes(reply);
    if (!ok || !bytes || bytes->len == 0) {
        /* A failed call and an empty answer both leave the region unknown. */
        report::warning("%s", text::kNoRegionSettings);
        return std::nullopt;
    }
    return g_array_index(bytes.get(), guchar, 0);
}

} // namespace kesa
