/*
 * Wraps an entry row with an apply button so that typed text reaches apply_ only on Enter or a
 * click, and only when it differs from held_, the value last shown from the service. show()
 * updates held_ and replaces the text unless the person is in the middle of a draft, and every
 * change of text re-evaluates whether the button is enabled.
 */
#include "applied_entry.h"

namespace kesapanel {

AppliedEntry::AppliedEntry(const char *title, const char *name, Apply apply)
    : row_(adw_entry_row_new()),
      apply_button_(gtk_button_new_from_icon_name("object-select-symbolic")),
      apply_(std::move(apply)) {
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row_), title);
    gtk_widget_set_name(row_, name);

    const std::string button_name = std::string(name) + "-apply";
    gtk_widget_set_name(apply_button_, button_name.c_str());
    gtk_widget_set_valign(apply_button_, GTK_ALIGN_CENTER);
    gtk_widget_add_css_class(apply_button_, "flat");
    gtk_widget_set_tooltip_text(apply_button_, "Apply");
    const std::string label = std::string("Apply ") + title;
    gtk_accessible_update_property(GTK_ACCESSIBLE(apply_button_), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   label.c_str(), -1);
    gtk_widget_set_sensitive(apply_button_, FALSE);
    adw_entry_row_add_suffix(ADW_ENTRY_ROW(row_), apply_button_);

    g_signal_connect(row_, "entry-activated", G_CALLBACK(on_activated), this);
    g_signal_connect(row_, "changed", G_CALLBACK(on_changed), this);
    g_signal_connect(apply_button_, "clicked", G_CALLBACK(on_clicked), this);
}

std::string AppliedEntry::text() const {
    return gtk_editable_get_text(GTK_EDITABLE(row_));
}

void AppliedEntry::show(const std::string &value, bool force) {
    // Whether a draft exists is measured against the previous held_, before it is replaced: if the
    // row still shows the old service value, the new value may overwrite it.
    const bool drafting = text() != held_;
    held_ = value;
    if (force || !drafting) {
        gtk_editable_set_text(GTK_EDITABLE(row_), value.c_str());
    }
    update_button();
}

void AppliedEntry::apply_draft() {
    const std::string draft = text();
    // Sending the text already held would ask for an unchanged value, so Enter on an unedited row
    // does nothing.
    if (draft != held_) {
        apply_(draft);
    }
}

void AppliedEntry::update_button() {
    gtk_widget_set_sensitive(apply_button_, text() != held_);
}

void AppliedEntry::on_activated(AdwEntryRow *, AppliedEntry *self) {
    self->apply_draft();
}

void AppliedEntry::on_clicked(GtkButton *, AppliedEntry *self) {
    self->apply_draft();
}

void AppliedEntry::on_changed(GtkEditable *, AppliedEntry *self) {
    self->update_button();
}

} // namespace kesapanel
