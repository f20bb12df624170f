// The tray item's menu as a flat list of items, made from what the agent knows.
#pragma once

#include <string>
#include <vector>

#include "tray_look.h"

namespace kesasession {

// The items' ids on the menu bus interface; 0 is the menu itself.
enum MenuId : int {
    kTransmitterOnItem = 1,
    kFrequencyItem = 2,
    kOpenWindowItem = 3,
    kSeparatorItem = 4,
    kNowPlayingItem = 5,
};

struct MenuItem {
    int id = 0;
    bool separator = false;
    std::string label;
    bool enabled = true;
    bool visible = true;
    bool checkmark = false; // a check item; `checked` says whether it is checked
    bool checked = false;
    bool operator==(const MenuItem &) const = default;
};

std::vector<MenuItem> menu_items(const TrayInput &input);

} // namespace kesasession
