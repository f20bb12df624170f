// The station name and the radio text that receivers with RDS show, each applied on Enter or
// with its apply button.
#pragma once

#include <adwaita.h>

#include <functional>
#include <string>

#include "applied_entry.h"
#include "device_status.h"

namespace kesapanel {

class RdsRows {
  public:
    struct Requests {
        std::function<void(const std::string &name)> station_name;
        std::function<void(const std::string &text)> radio_text;
    };

    explicit RdsRows(Requests requests);
    RdsRows(const RdsRows &) = delete;
    RdsRows &operator=(const RdsRows &) = delete;

    GtkWidget *group() const { return group_; }
    // See AppliedEntry::show for `force`.
    void show(const kesaclient::DeviceStatus &status, bool force);

  private:
    GtkWidget *group_;
    AppliedEntry station_name_;
    AppliedEntry radio_text_;
};

} // namespace kesapanel
