// The frequency: shown in MHz between a − and a + button that move it by the band's step, and
// a row where a frequency is typed (MHz with a point, or kHz) and brought onto the band's grid.
#pragma once

#include <adwaita.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "applied_entry.h"
#include "device_status.h"

namespace kesapanel {

class FrequencyRow {
  public:
    struct Requests {
        std::function<void(std::uint32_t khz)> tune;
        // A typed text that is no frequency, with what is wrong in words.
        std::function<void(const std::string &message)> invalid;
    };

    explicit FrequencyRow(Requests requests);
    FrequencyRow(const FrequencyRow &) = delete;
    FrequencyRow &operator=(const FrequencyRow &) = delete;

    // The − value + line.
    GtkWidget *tuner() const { return tuner_; }
    // The group with the typed frequency and the band.
    GtkWidget *group() const { return group_; }
    // Shows the service's frequency and band; see AppliedEntry::show for `force`.
    void show(const kesaclient::DeviceStatus &status, bool force);

  private:
    void step(int steps);
    void apply_typed(const std::string &text);
    void request(std::uint32_t khz);
    void show_value(std::uint32_t khz);
    static void on_down(GtkButton *button, FrequencyRow *self);
    static void on_up(GtkButton *button, FrequencyRow *self);

    Requests requests_;
    GtkWidget *tuner_;
    GtkWidget *value_;
    GtkWidget *down_;
    GtkWidget *up_;
    GtkWidget *group_;
    AppliedEntry entry_;
    std::optional<kesaclient::DeviceStatus> status_;
    // The frequency shown: the service's, or the one just asked for, so that quick presses of
    // − or + add up.
    std::uint32_t shown_khz_ = 0;
};

// "Band 76.0 to 108.0 MHz in steps of 0.05 MHz".
std::string band_description(const kesaclient::DeviceStatus &status);

} // namespace kesapanel
