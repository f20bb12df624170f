/*
 * Builds the tray menu's five items, in a fixed order, from a TrayInput snapshot: the transmitter
 * toggle, the frequency line, the window entry, a separator and the now-playing toggle. Each call
 * makes a fresh list carrying the ids of MenuId.
 */
#include "menu_items.h"

#include "frequency_text.h"

namespace kesasession {

namespace {

using kesaclient::Presence;

// Defaults leave the item enabled, visible and not a check item.
MenuItem item_with(int id, std::string label) {
    MenuItem item;
    item.id = id;
    item.label = std::move(label);
    return item;
}

MenuItem transmitter_on_item(const TrayInput &input) {
    MenuItem item = item_with(kTransmitterOnItem, "Transmitter on");
    item.checkmark = true;
    item.checked = shown_state(input) == Shown::on;
    // The service can be asked (and starts when asked) unless it is missing or unreachable.
    item.enabled = input.presence != Presence::not_installed &&
                   input.presence != Presence::unreachable && input.status.has_value();
    // A non-empty refusal is appended in parentheses: refusal busy gives Transmitter on (busy).
    if (!input.refusal.empty()) {
        item.label += " (" + input.refusal + ")";
    }
    return item;
}

MenuItem frequency_item(const TrayInput &input) {
    MenuItem item = item_with(kFrequencyItem, "");
    // Always disabled; without a status it is hidden, not removed, so the list keeps the same five
    // ids.
    item.enabled = false;
    if (input.status) {
        item.label = kesaclient::format_mhz(input.status->frequency) + " MHz";
    } else {
        item.visible = false;
    }
    return item;
}

} // namespace

std::vector<MenuItem> menu_items(const TrayInput &input) {
    MenuItem now_playing = item_with(kNowPlayingItem, "Show the playing song as radio text");
    now_playing.checkmark = true;
    now_playing.checked = input.now_playing;
    // The separator's empty label is never sent, since item_properties sends type instead.
    MenuItem separator = item_with(kSeparatorItem, "");
    separator.separator = true;
    return {
        transmitter_on_item(input),
        frequency_item(input),
        item_with(kOpenWindowItem, "Open FM Transmitter…"),
        separator,
        now_playing,
    };
}

} // namespace kesasession
