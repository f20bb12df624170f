// Tells what the panel window shows each time it changes: the line of describe_window() when it
// differs from the one told last, and each toast once, as it appears ("toast: TEXT").
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "glib_owners.h"

namespace panelhost {

class WindowWatch {
  public:
    using Tell = std::function<void(const std::string &line)>;

    // Watches the named parts of `window` (which must be built) and tells its first line once
    // the main loop runs. Holds the window until it goes.
    WindowWatch(GtkWidget *window, Tell tell);
    ~WindowWatch();
    WindowWatch(const WindowWatch &) = delete;
    WindowWatch &operator=(const WindowWatch &) = delete;

    // Tells the window's line again, changed or not.
    void tell_again();

  private:
    struct Connection {
        kesa::ObjectOwner<GObject> object;
        gulong handler;
    };

    void watch(GObject *object, const char *signal, GCallback callback);
    void schedule();
    void tell_changes();
    void tell_new_toasts();
    static void on_notify(GObject *object, GParamSpec *property, WindowWatch *self);
    static void on_children(GListModel *children, guint position, guint removed, guint added,
                            WindowWatch *self);
    static gboolean on_idle(gpointer self);

    kesa::ObjectOwner<GtkWidget> window_;
    Tell tell_;
    std::vector<Connection> connections_;
    guint idle_ = 0;
    std::string told_;
};

} // namespace panelhost
