/* Which kind of USB port a power supply is plugged into, from its "usb_type" attribute. */
#ifndef KESA_USB_PORT_H
#define KESA_USB_PORT_H

#include <string_view>

namespace kesa {

/* The selected type of a "usb_type" text: the driver lists every type it knows and puts the
 * selected one in brackets ("Unknown SDP [DCP] CDP" selects "DCP"). A text of one bare word
 * is that word; a text with no bracketed word selects nothing (empty). */
std::string_view selected_usb_type(std::string_view listing);

/* Whether the type is a port of a USB host (a computer), whose link carries data: a standard
 * downstream port ("SDP") or a charging downstream port ("CDP"). A dedicated charger ("DCP")
 * and every other type are not. */
bool is_host_port(std::string_view usb_type);

} // namespace kesa

#endif
