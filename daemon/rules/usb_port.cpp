/*
 * Picks the bracketed word of a usb_type listing, or a lone bare word, and tests it for a
 * data-carrying host port.
 */
#include "rules/usb_port.h"

namespace kesa {

std::string_view selected_usb_type(std::string_view listing) {
    std::size_t open = listing.find('[');
    if (open == std::string_view::npos) {
        bool one_word = !listing.empty() && listing.find(' ') == std::string_view::npos;
        return one_word ? listing : std::string_view();
    }
    // The search starts at the opening bracket, so "[]" selects the empty type.
    std::size_t close = listing.find(']', open);
    if (close == std::string_view::npos) {
        return {};
    }
    return listing.substr(open + 1, close - open - 1);
}

bool is_host_port(std::string_view usb_type) {
    return usb_type == "SDP" || usb_type == "CDP";
}

} // namespace kesa
