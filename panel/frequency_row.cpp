/*
 * Builds the tuner line (− label +) and a typed-frequency group, and turns button presses and
 * typed text into tune requests. show() stores the service's status and displays it. step() and
 * apply_typed() work out a kHz value against that stored status and pass it to request(), which
 * updates the shown value before calling tune, so the label follows the request before the service
 * answers. Until the first show() there is no status, and neither path sends anything.
 */
#include "frequency_row.h"

#include "band.h"
#include "frequency_text.h"

namespace kesapanel {

namespace {

GtkWidget *step_button(const char *icon, const char *name, const char *label) {
    GtkWidget *button = gtk_button_new_from_icon_name(icon);
    gtk_widget_set_name(button, name);
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    gtk_widget_add_css_class(button, "circular");
    gtk_widget_set_tooltip_text(button, label);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, label,
                                   -1);
    // Buttons start disabled; show_value enables them once a status with a band is known.
    gtk_widget_set_sensitive(button, FALSE);
    return button;
}

} // namespace

FrequencyRow::FrequencyRow(Requests requests)
    : requests_(std::move(requests)), tuner_(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18)),
      value_(gtk_label_new("")),
      down_(step_button("list-remove-symbolic", "frequency-down", "Lower frequency")),
      up_(step_button("list-add-symbolic", "frequency-up", "Higher frequency")),
      group_(adw_preferences_group_new()),
      entry_("Frequency in MHz", "frequency-entry",
             [this](const std::string &text) { apply_typed(text); }) {
    gtk_widget_set_name(tuner_, "tuner");
    gtk_widget_set_halign(tuner_, GTK_ALIGN_CENTER);
    gtk_widget_set_name(value_, "frequency-label");
    gtk_widget_add_css_class(value_, "title-1");
    gtk_widget_add_css_class(value_, "numeric");
    gtk_accessible_update_relation(GTK_ACCESSIBLE(tuner_), GTK_ACCESSIBLE_RELATION_LABELLED_BY,
                                   value_, nullptr, -1);
    gtk_box_append(GTK_BOX(tuner_), down_);
    gtk_box_append(GTK_BOX(tuner_), value_);
    gtk_box_append(GTK_BOX(tuner_), up_);
    g_signal_connect(down_, "clicked", G_CALLBACK(on_down), this);
    g_signal_connect(up_, "clicked", G_CALLBACK(on_up), this);

    adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(group_), "Frequency");
    gtk_widget_set_name(group_, "frequency-group");
    adw_entry_row_set_input_purpose(ADW_ENTRY_ROW(entry_.widget()), GTK_INPUT_PURPOSE_NUMBER);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group_), entry_.widget());
}

void FrequencyRow::show(const kesaclient::DeviceStatus &status, bool force) {
    status_ = status;
    show_value(status.frequency);
    // force is passed on, so after a refused change the typed row drops a draft and shows the
    // service's frequency again.
    entry_.show(kesaclient::format_mhz(status.frequency), force);
    adw_preferences_group_set_description(ADW_PREFERENCES_GROUP(group_),
                                          band_description(status).c_str());
}

void FrequencyRow::show_value(std::uint32_t khz) {
    shown_khz_ = khz;
    const std::string text = kesaclient::format_mhz(khz) + " MHz";
    gtk_label_set_text(GTK_LABEL(value_), text.c_str());
    // A zero step means the band is not usable, so both buttons stay off. At a band edge the
    // matching button is disabled: with freq_min 76000, the − button goes off when khz is 76000.
    const bool known = status_.has_value() && status_->freq_step > 0;
    gtk_widget_set_sensitive(down_, known && khz > status_->freq_min);
    gtk_widget_set_sensitive(up_, known && khz < status_->freq_max);
}

void FrequencyRow::step(int steps) {
    if (!status_) {
        return;
    }
    // Steps from shown_khz_ rather than the service's frequency, so two quick presses before an
    // answer move two steps.
    request(kesaclient::step_frequency(*status_, shown_khz_, steps));
}

void FrequencyRow::apply_typed(const std::string &text) {
    const std::optional<std::uint32_t> typed = kesaclient::parse_frequency(text);
    if (!typed) {
        // Parsing comes before the band check, so malformed text is reported even when no status
        // has arrived.
        requests_.invalid("“" + text + "” is not a frequency: type MHz with a point, as in " +
                          "100.1, or kHz, as in 100100");
        return;
    }
    if (!status_) {
        requests_.invalid("The band is not known yet: the frequency cannot be set");
        return;
    }
    const std::uint32_t khz = kesaclient::nearest_on_grid(*status_, *typed);
    /* The row shows the frequency on the grid that is asked for. */
    gtk_editable_set_text(GTK_EDITABLE(entry_.widget()), kesaclient::format_mhz(khz).c_str());
    // request() also updates the label and the step buttons, so they follow the typed value at
    // once.
    request(khz);
}

void FrequencyRow::request(std::uint32_t khz) {
    show_value(khz);
    requests_.tune(khz);
}

void FrequencyRow::on_down(GtkButton *, FrequencyRow *self) {
    self->step(-1);
}

void FrequencyRow::on_up(GtkButton *, FrequencyRow *self) {
    self->step(1);
}

std::string band_description(const kesaclient::DeviceStatus &status) {
    return "Band " + kesaclient::format_mhz(status.freq_min) + " to " +
           kesaclient::format_mhz(status.freq_max) + " MHz in steps of " +
           kesaclient::format_mhz(status.freq_step) + " MHz";
}

} // namespace kesapanel
