/*
 * Reads each supply attribute from its sysfs file, or from its file in /tmp when that gives -1.
 */
#include "monitors/handset/usb_supply.h"

#include "monitors/digit_file.h"

namespace kesa {

namespace {

int read_with_fallback(const char *attribute, const char *fallback) {
    int value = read_digit_file(attribute);
    return value < 0 ? read_untrusted_digit_file(fallback) : value;
}

} // namespace

bool usb_supply_powered() {
    // A value of 0 or -1 from both files means unpowered; the charger reading does not change the
    // answer.
    if (read_with_fallback(kVbusAttribute, kVbusFallback) <= 0) {
        return false;
    }
    read_with_fallback(kChargerAttribute, kChargerFallback);
    return true;
}

} // namespace kesa
