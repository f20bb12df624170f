// A text row whose text is applied on Enter or with its apply button. The value the service
// holds is shown in it, except over a draft the person is still editing.
#pragma once

#include <adwaita.h>

#include <functional>
#include <string>

namespace kesapanel {

class AppliedEntry {
  public:
    using Apply = std::function<void(const std::string &text)>;

    // `name` names the row; its apply button is named `name` with "-apply" appended.
    AppliedEntry(const char *title, const char *name, Apply apply);
    AppliedEntry(const AppliedEntry &) = delete;
    AppliedEntry &operator=(const AppliedEntry &) = delete;

    GtkWidget *widget() const { return row_; }
    std::string text() const;
    // Shows the service's value. A draft (a text that differs from the value shown before) is
    // kept, unless `force`: after a refused change every row goes back to the service's value.
    void show(const std::string &value, bool force);

  private:
    void apply_draft();
    void update_button();
    static void on_activated(AdwEntryRow *row, AppliedEntry *self);
    static void on_clicked(GtkButton *button, AppliedEntry *self);
    static void on_changed(GtkEditable *editable, AppliedEntry *self);

    GtkWidget *row_;
    GtkWidget *apply_button_;
    std::string held_; // the service's value as last shown
    Apply apply_;
};

} // namespace kesapanel
