// The transmitter's on/off switch, with what it is doing or, when it cannot be switched on, why
// in words.
#pragma once

#include <adwaita.h>

#include <functional>

#include "device_status.h"

namespace kesapanel {

class PowerRow {
  public:
    using Toggled = std::function<void(bool on)>;

    explicit PowerRow(Toggled toggled);
    PowerRow(const PowerRow &) = delete;
    PowerRow &operator=(const PowerRow &) = delete;

    GtkWidget *widget() const { return row_; }
    // Shows the service's state without sending it back.
    void show(const kesaclient::DeviceStatus &status);

  private:
    static void on_active(GtkSwitch *power, GParamSpec *property, PowerRow *self);

    GtkWidget *row_;
    GtkWidget *switch_;
    gulong handler_ = 0;
    Toggled toggled_;
};

// What the row says under its title: the reason it cannot start, else what it is doing.
std::string power_subtitle(const kesaclient::DeviceStatus &status);

} // namespace kesapanel
