// Photographing a window in the process that shows it: the toolkit renders the widget tree into
// a texture, saved as PNG. Nothing is read back from the display, so the picture is the same on
// a virtual X server and on a desktop, whatever covers the window.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "glib_owners.h"

namespace panelview {

// Calls `ready` once `widget` has drawn `count` frames from now: by then everything changed
// before has been laid out and drawn. Destroying it first cancels the call. `ready` must not
// destroy this object.
class AfterFrames {
  public:
    AfterFrames(GtkWidget *widget, int count, std::function<void()> ready);
    ~AfterFrames();
    AfterFrames(const AfterFrames &) = delete;
    AfterFrames &operator=(const AfterFrames &) = delete;

    // Whether `ready` has been called.
    bool done() const { return tick_ == 0; }

  private:
    static gboolean on_frame(GtkWidget *widget, GdkFrameClock *clock, gpointer self);

    kesa::ObjectOwner<GtkWidget> widget_;
    guint tick_ = 0;
    int frames_left_;
    std::function<void()> ready_;
};

// Saves what `widget` shows now, at its current size, as a PNG file at `path`. Empty when it
// did, else why not.
std::string save_png(GtkWidget *widget, const std::string &path);

} // namespace panelview
