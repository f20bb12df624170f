#include "window_watch.h"

#include "window_view.h"

namespace panelhost {

namespace {

// The parts whose properties make up the window's line. Any of their properties may change
// what is shown; the line is compared before it is told, so a change that shows nothing new
// tells nothing.
constexpr const char *kShowingParts[] = {
    "power-row",     "frequency-label", "rds-ps-entry",  "rds-text-entry",
    "presence-note", "panel-stack",     "presence-page",
};

// Marks a toast's label as told, so that each toast is told once.
constexpr const char *kToldKey = "kesa-panel-host-told";

} // namespace

WindowWatch::WindowWatch(GtkWidget *window, Tell tell)
    : window_(GTK_WIDGET(g_object_ref(window))), tell_(std::move(tell)) {
    for (const char *name : kShowingParts) {
        if (GtkWidget *part = panelview::find_named(window_.get(), name)) {
            watch(G_OBJECT(part), "notify", G_CALLBACK(on_notify));
        } else {
            g_printerr("kesa-panel-host: the window has no part named %s\n", name);
        }
    }
    /* Toasts are widgets added to the overlay and removed again. */
    if (GtkWidget *overlay = panelview::find_named(window_.get(), "toasts")) {
        const kesa::ObjectOwner<GListModel> children(gtk_widget_observe_children(overlay));
        watch(G_OBJECT(children.get()), "items-changed", G_CALLBACK(on_children));
    } else {
        g_printerr("kesa-panel-host: the window has no toast overlay\n");
    }
    schedule();
}

WindowWatch::~WindowWatch() {
    if (idle_ != 0) {
        g_source_remove(idle_);
    }
    for (const Connection &connection : connections_) {
        g_signal_handler_disconnect(connection.object.get(), connection.handler);
    }
}

void WindowWatch::tell_again() {
    told_.clear();
    tell_changes();
}

void WindowWatch::watch(GObject *object, const char *signal, GCallback callback) {
    const gulong handler = g_signal_connect(object, signal, callback, this);
    connections_.push_back({kesa::ObjectOwner<GObject>(G_OBJECT(g_object_ref(object))), handler});
}

void WindowWatch::schedule() {
    /* Once per main-loop round: one change of state sets several properties. */
    if (idle_ == 0) {
        idle_ = g_idle_add(on_idle, this);
    }
}

void WindowWatch::tell_changes() {
    const std::string line = panelview::describe_window(window_.get());
    if (line != told_) {
        told_ = line;
        tell_(line);
    }
    tell_new_toasts();
}

void WindowWatch::tell_new_toasts() {
    for (GtkWidget *label : panelview::find_all_named(window_.get(), "toast-label")) {
        if (g_object_get_data(G_OBJECT(label), kToldKey) == nullptr) {
            g_object_set_data(G_OBJECT(label), kToldKey, GINT_TO_POINTER(1));
            tell_(std::string("toast: ") + gtk_label_get_text(GTK_LABEL(label)));
        }
    }
}

void WindowWatch::on_notify(GObject *, GParamSpec *, WindowWatch *self) {
    self->schedule();
}

void WindowWatch::on_children(GListModel *, guint, guint, guint, WindowWatch *self) {
    self->schedule();
}

gboolean WindowWatch::on_idle(gpointer self) {
    auto *watch = static_cast<WindowWatch *>(self);
    watch->idle_ = 0;
    watch->tell_changes();
    return G_SOURCE_REMOVE;
}

} // namespace panelhost
