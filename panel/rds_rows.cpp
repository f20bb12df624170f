/*
 * Builds one preferences group holding two AppliedEntry rows, the station name above the radio
 * text. Each row gets its own request callback moved out of Requests. show hands each row its own
 * field of the status.
 */
#include "rds_rows.h"

namespace kesapanel {

RdsRows::RdsRows(Requests requests)
    : group_(adw_preferences_group_new()),
      station_name_("Station name", "rds-ps-entry", std::move(requests.station_name)),
      radio_text_("Radio text", "rds-text-entry", std::move(requests.radio_text)) {
    gtk_widget_set_name(group_, "rds-group");
    adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(group_), "Station");
    adw_preferences_group_set_description(
        ADW_PREFERENCES_GROUP(group_),
        "Receivers with RDS show the first 8 characters of the name and up to 64 of the text");
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group_), station_name_.widget());
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group_), radio_text_.widget());
}

// The same force goes to both rows. The name row takes rds_ps and the text row takes rds_text.
void RdsRows::show(const kesaclient::DeviceStatus &status, bool force) {
    station_name_.show(status.rds_ps, force);
    radio_text_.show(status.rds_text, force);
}

} // namespace kesapanel
