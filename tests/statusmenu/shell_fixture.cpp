/*
 * Implements the StatusMenuTest fixture: it starts a simulated handset, points this process at its
 * buses through environment variables, loads the status-menu plug-in into an in-process shell host
 * and reads what the item shows from its GTK widget tree. A BusMonitor on the handset's system bus
 * records the calls of this process's shared libdbus connection, which the shell hands to the
 * item, and tests compare them with expected lists. The waiting helpers poll through
 * sim::wait_until up to kDeadline. watch_shell_calls needs start_handset first; start_shell uses
 * whatever system bus the environment names, the handset's or the missing one of
 * use_missing_system_bus.
 */
#include "shell_fixture.h"

#include "base/wait_until.h"

#include <shell_catalog.h>

#include <dbus/dbus-glib-lowlevel.h>
#include <dbus/dbus-glib.h>

#include <kesa_names.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace statusmenu_test {

namespace {

// Counts the tests started in this process; SetUp fails any test after the first, since the bus
// address and the display cannot be set up again in one process.
int tests_in_this_process = 0;

// Walks depth-first, skipping a hidden widget together with its whole subtree; labels are appended
// in tree order, and only the first image that has an icon name is kept.
void collect_view(GtkWidget *widget, ItemView &view) {
    if (!gtk_widget_get_visible(widget))
        return;
    if (GTK_IS_LABEL(widget))
        view.texts.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
    if (GTK_IS_IMAGE(widget) && view.image.empty() &&
        gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_ICON_NAME) {
        const gchar *name = nullptr;
        gtk_image_get_icon_name(GTK_IMAGE(widget), &name, nullptr);
        view.image = name != nullptr ? name : "";
    }
    // Images stored another way, such as a pixbuf, are ignored in this walk.
    if (!GTK_IS_CONTAINER(widget))
        return;
    // The returned list is new and must be freed, but its widgets are not referenced by it, so
    // only the list is freed.
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList *child = children; child != nullptr; child = child->next)
        collect_view(GTK_WIDGET(child->data), view);
    g_list_free(children);
}

/* The width of the icon shown in the status area, 0 when none is shown. */
int status_icon_width(GtkWidget *status_area) {
    // Looks only at the status area's direct children; when several visible pixbuf images exist,
    // the last one's width wins.
    int width = 0;
    GList *children = gtk_container_get_children(GTK_CONTAINER(status_area));
    for (GList *child = children; child != nullptr; child = child->next) {
        GtkWidget *widget = GTK_WIDGET(child->data);
        if (GTK_IS_IMAGE(widget) && gtk_widget_get_visible(widget) &&
            gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_PIXBUF)
            width = gdk_pixbuf_get_width(gtk_image_get_pixbuf(GTK_IMAGE(widget)));
    }
    g_list_free(children);
    return width;
}

// TRUE overwrites existing variables, so values inherited from the test runner cannot win.
void set_environment(const sim::Environment &environment) {
    for (const auto &[name, value] : environment)
        g_setenv(name.c_str(), value.c_str(), TRUE);
}

/* libdbus ends the process when a shared bus connection drops; the test's buses go away at
 * its end while this process still runs. */
void keep_running_when_the_system_bus_goes() {
    GError *error = nullptr;
    // Without a system bus, as after use_missing_system_bus, there is nothing to keep alive and
    // the error is just freed.
    DBusGConnection *connection = dbus_g_bus_get(DBUS_BUS_SYSTEM, &error);
    if (connection == nullptr) {
        g_error_free(error);
        return;
    }
    // The flag is set on the shared connection itself, which stays open after this reference is
    // dropped.
    dbus_connection_set_exit_on_disconnect(dbus_g_connection_get_connection(connection), FALSE);
    dbus_g_connection_unref(connection);
}

} // namespace

// Prints for example: shown [ "FM transmitter" "107.9 MHz" ] image "general_fm_transmitter" status
// icon 18, so a failed comparison shows both views.
std::ostream &operator<<(std::ostream &out, const ItemView &view) {
    out << (view.shown ? "shown" : "not shown") << " [";
    for (const std::string &text : view.texts)
        out << " \"" << text << "\"";
    return out << " ] image \"" << view.image << "\" status icon " << view.status_icon_size;
}

StatusMenuTest::StatusMenuTest() = default;

void StatusMenuTest::SetUp() {
    // The counter starts at 0 in each process, so only the first test reaches 1.
    ASSERT_EQ(++tests_in_this_process, 1) << "each test needs a process of its own";
}

// The host goes first, then the monitor, then the handset. x_server_ is a member destroyed after
// this body, so the display is closed while its server still runs.
StatusMenuTest::~StatusMenuTest() {
    host_.reset();
    monitor_.reset();
    handset_.reset();
    /* Before the X server ends: a display connection that breaks ends the process. */
    if (display_opened_)
        gdk_display_close(gdk_display_get_default());
}

void StatusMenuTest::start_handset(sim::HandsetOptions options) {
    handset_.emplace(std::move(options));
    ASSERT_TRUE(handset_->start_and_wait_until_serving()) << handset_->daemon_stderr();
    // Set only once the daemon serves, so the shell loaded later and shared_connection_name see
    // the handset's buses.
    set_environment(handset_->client_environment());
}

void StatusMenuTest::use_missing_system_bus() {
    // The folder is created empty, so the address names a path on which no bus listens.
    folder_.emplace();
    g_setenv("DBUS_SYSTEM_BUS_ADDRESS",
             ("unix:path=" + (folder_->path() / "no-bus").string()).c_str(), TRUE);
}

void StatusMenuTest::watch_shell_calls() {
    // Dereferences handset_, so it must follow start_handset; shared_connection_name opens the
    // shared connection now if needed, and that is the connection the shell later hands to its
    // item.
    monitor_.emplace(handset_->system_bus().address(), shared_connection_name());
}

bool StatusMenuTest::wait_for_shell_calls(const std::vector<std::string> &calls) {
    // The whole list must be equal, so an extra or reordered call keeps the wait going until the
    // deadline and then fails.
    return sim::wait_until([&] { return monitor_->calls() == calls; }, kDeadline);
}

void StatusMenuTest::send_marker_call() {
    GError *error = nullptr;
    DBusGConnection *connection = dbus_g_bus_get(DBUS_BUS_SYSTEM, &error);
    ASSERT_NE(connection, nullptr) << error->message;
    // The Ping goes through the shared connection, so the monitor sees it after every call the
    // item sent earlier on that connection.
    DBusMessage *call = dbus_message_new_method_call(KESA_SERVICE_NAME, KESA_OBJECT_PATH,
                                                     "org.freedesktop.DBus.Peer", "Ping");
    /* While the daemon is away the bus answers it with an error instead of starting one. */
    dbus_message_set_auto_start(call, FALSE);
    // The reply, or an error, is discarded: only the call passing the bus matters.
    DBusMessage *reply = dbus_connection_send_with_reply_and_block(
        dbus_g_connection_get_connection(connection), call, 5000, nullptr);
    if (reply != nullptr)
        dbus_message_unref(reply);
    dbus_message_unref(call);
    dbus_g_connection_unref(connection);
}

void StatusMenuTest::switch_on_at(std::uint32_t kilohertz) {
    // The snapshot lets the expected list extend what has already been seen.
    std::vector<std::string> calls = shell_calls();
    set_property("frequency", g_variant_new_uint32(kilohertz));
    set_property("state", g_variant_new_string("enabled"));
    // Each of the two property changes makes the shell read frequency then state, so four entries
    // are added: Get frequency, Get state, Get frequency, Get state.
    for (int change = 0; change < 2; ++change) {
        calls.emplace_back("Get frequency");
        calls.emplace_back("Get state");
    }
    ASSERT_TRUE(wait_for_shell_calls(calls)) << ::testing::PrintToString(shell_calls());
}

void StatusMenuTest::start_shell() {
    // Must precede gtk_init_check, which opens the display that DISPLAY names.
    g_setenv("DISPLAY", x_server_.display().c_str(), TRUE);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "cannot open " << x_server_.display();
    // Tells the destructor that a display must be closed.
    display_opened_ = true;
    ASSERT_TRUE(shell::use_catalog(KESA_CATALOG_DIR));
    host_ = std::make_unique<shell::StatusMenuHost>();
    ASSERT_TRUE(host_->load_plugin(KESA_PLUGIN_PATH));
    ASSERT_EQ(host_->items().size(), 1u);
    // Runs after the plug-in is loaded and before the window is shown; with no system bus it does
    // nothing.
    keep_running_when_the_system_bus_goes();
    host_->show();
    // Lets pending work run, so the first view() reads an item already drawn.
    ASSERT_TRUE(host_->settle(kDeadline));
}

GtkWidget *StatusMenuTest::item() const {
    // at(0) throws when the plug-in has no item, instead of reading past the end.
    return host_->items().at(0);
}

ItemView StatusMenuTest::view() const {
    ItemView view;
    // Mapped, not merely visible, so an item in a window that is not shown counts as not shown.
    view.shown = gtk_widget_get_mapped(item());
    collect_view(item(), view);
    // Read from the host's status area, not from the item's own tree.
    view.status_icon_size = status_icon_width(host_->status_area());
    return view;
}

bool StatusMenuTest::wait_for_view(const ItemView &expected) {
    return sim::wait_until([&] { return view() == expected; }, kDeadline);
}

void StatusMenuTest::screenshot(const std::string &state) {
    const std::filesystem::path dir = KESA_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterised name such as ShowsOffOnceTheDaemonHasEndedAndReadsTheNextInstance/Sigkill
    // becomes ...Instance-Sigkill, one file name.
    std::replace(name.begin(), name.end(), '/', '-');
    // EXPECT rather than ASSERT, so a failed screenshot does not stop the test.
    EXPECT_TRUE(host_->settle(kDeadline));
    EXPECT_TRUE(host_->save_screenshot((dir / (name + "-" + state + ".png")).string()));
}

void StatusMenuTest::set_property(const std::string &name, GVariant *value) {
    sim::CallReply reply = handset_->client().set(name, value);
    ASSERT_TRUE(reply.ok()) << "Set " << name << ": " << reply.error;
}

std::string StatusMenuTest::shared_connection_name() {
    GError *error = nullptr;
    // Returns the process-wide shared connection, opening it on first use; the name stays valid
    // after the unref because the shared connection stays open.
    DBusGConnection *connection = dbus_g_bus_get(DBUS_BUS_SYSTEM, &error);
    if (connection == nullptr) {
        ADD_FAILURE() << "no system bus: " << error->message;
        g_error_free(error);
        return {};
    }
    std::string name = dbus_bus_get_unique_name(dbus_g_connection_get_connection(connection));
    dbus_g_connection_unref(connection);
    return name;
}

} // namespace statusmenu_test
