/*
 * Wraps a GtkSwitch in an action row. A toggle by the user calls toggled_ with the new state,
 * while show() sets the switch from the service under a HandlerBlock so that this does not call
 * toggled_. Both the switch's sensitivity and the subtitle follow startable_reason.
 */
#include "power_row.h"

#include "handler_block.h"
#include "markup_text.h"
#include "messages.h"

namespace kesapanel {

PowerRow::PowerRow(Toggled toggled)
    : row_(adw_action_row_new()), switch_(gtk_switch_new()), toggled_(std::move(toggled)) {
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row_), "Transmitter");
    gtk_widget_set_name(row_, "power-row");
    gtk_widget_set_name(switch_, "power-switch");
    gtk_widget_set_valign(switch_, GTK_ALIGN_CENTER);
    gtk_accessible_update_property(GTK_ACCESSIBLE(switch_), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   "Transmitter on", -1);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row_), switch_);
    // Activating the row toggles the switch too, so both paths reach on_active.
    adw_action_row_set_activatable_widget(ADW_ACTION_ROW(row_), switch_);
    handler_ = g_signal_connect(switch_, "notify::active", G_CALLBACK(on_active), this);
}

void PowerRow::show(const kesaclient::DeviceStatus &status) {
    // Only the state "enabled" counts as on; "initializing" and "error" show the switch off.
    const bool on = status.state == "enabled";
    {
        const HandlerBlock quiet(switch_, handler_);
        gtk_switch_set_active(GTK_SWITCH(switch_), on);
    }
    /* Switching off is always offered; switching on only when the service could. */
    gtk_widget_set_sensitive(switch_, on || kesaclient::startable_reason(status).empty());
    adw_action_row_set_subtitle(ADW_ACTION_ROW(row_),
                                markup_escaped(power_subtitle(status)).c_str());
}

void PowerRow::on_active(GtkSwitch *power, GParamSpec *, PowerRow *self) {
    self->toggled_(gtk_switch_get_active(power));
}

std::string power_subtitle(const kesaclient::DeviceStatus &status) {
    // The checks run in order: on the air first, then a blocking reason, which outranks
    // "initializing" and "error". Any other state reads "Off".
    if (status.state == "enabled") {
        return "On the air";
    }
    const std::string reason = kesaclient::startable_reason(status);
    if (!reason.empty()) {
        return reason;
    }
    if (status.state == "initializing") {
        return "Starting";
    }
    if (status.state == "error") {
        return "The transmitter failed to start";
    }
    return "Off";
}

} // namespace kesapanel
