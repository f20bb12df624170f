/*
 * Sets up panel tests: one X server and one Adwaita application shared by all tests in the
 * process, a simulated handset for each test, and helpers that find, press, type into and read
 * named widgets. SetUpTestSuite starts the toolkit once. start brings up the handset, then opens a
 * window on the handset's system bus and waits until the window shows the service's values.
 * TearDown destroys the window and drains pending main-loop work before it drops the handset.
 * screenshot saves pictures under artifacts/panel in the source tree, and polkit_checks counts the
 * CheckAuthorization calls the fake polkit recorded.
 */
#include "panel_fixture.h"

#include <adwaita.h>

#include <cstdlib>
#include <filesystem>

#include "base/bus_call.h"
#include "base/fake_polkit.h"
#include "base/wait_until.h"
#include "base/x_server.h"
#include "glib_owners.h"
#include "panel_window.h"
#include "picture_toolkit.h"
#include "window_picture.h"
#include "window_view.h"

namespace paneltest {

namespace {

// The X server and the toolkit on it, for the whole process. At the end the toolkit lets go of
// the display before the server goes: the server's end would otherwise reach the toolkit as a
// lost display, which ends the process with a failure.
struct Toolkit {
    std::unique_ptr<sim::XServer> x_server;
    kesa::ObjectOwner<GtkApplication> application;

    ~Toolkit() {
        application.reset();
        if (GdkDisplay *display = gdk_display_get_default()) {
            gdk_display_close(display);
        }
        x_server.reset();
    }
};

// A static object: it is built before main and destroyed after main returns, so the toolkit
// outlives every test.
Toolkit toolkit;

} // namespace

void PanelTest::SetUpTestSuite() {
    // Every suite calls this; the guard keeps later suites from starting a second server and
    // application.
    if (toolkit.application) {
        return;
    }
    toolkit.x_server = std::make_unique<sim::XServer>();
    /* Before any call into GTK: the toolkit reads these once, when it starts. */
    setenv("DISPLAY", toolkit.x_server->display().c_str(), 1);
    panelview::set_picture_environment();
    /* No session bus: else GLib would start one on the X display, which ends with the X server
     * and so takes this process down (a bus connection's end raises SIGTERM). The application
     * registers without one: it is one of many in this process. */
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kesa-panel-tests/session-bus", 1);
    toolkit.application.reset(GTK_APPLICATION(
        adw_application_new("com.kavri.KESa.Panel.Test", G_APPLICATION_NON_UNIQUE)));
    kesa::ErrorSlot error;
    // A failed registration leaves toolkit.application set, so later suites do not try again.
    ASSERT_TRUE(
        g_application_register(G_APPLICATION(toolkit.application.get()), nullptr, error.out()))
        << kesa::error_text(error.get());
    panelview::apply_picture_settings();
}

void PanelTest::start(const std::function<void(sim::HandsetOptions &)> &adjust) {
    // An ASSERT inside start_handset returns only from that helper; this stops start too.
    ASSERT_NO_FATAL_FAILURE(start_handset(adjust));
    open_window(handset_->system_bus().address());
    // A non-empty power subtitle is the sign that the window has received the service's values.
    ASSERT_TRUE(eventually([this] { return !power_subtitle().empty(); }))
        << "the window never showed the service's values";
}

void PanelTest::start_handset(const std::function<void(sim::HandsetOptions &)> &adjust) {
    ASSERT_TRUE(toolkit.application) << "the toolkit did not start";
    sim::HandsetOptions options;
    // Defaults are the mainline profile with a v4l2 chip; adjust may change any option before the
    // handset is built.
    options.profile = sim::Profile::mainline;
    options.chip = sim::Chip::v4l2;
    if (adjust) {
        adjust(options);
    }
    handset_ = std::make_unique<sim::Handset>(options);
    ASSERT_TRUE(handset_->start_and_wait_until_serving()) << handset_->daemon_stderr();
}

void PanelTest::open_window(const std::string &address) {
    window_ = kesapanel::PanelWindow::create(toolkit.application.get(), address);
    // screenshot compares the surface width against this value.
    width_ = kPhoneWidth;
    gtk_window_set_default_size(window_, kPhoneWidth, kPhoneHeight);
    gtk_window_present(window_);
}

const std::string &PanelTest::display() {
    return toolkit.x_server->display();
}

void PanelTest::TearDown() {
    if (window_ != nullptr) {
        gtk_window_destroy(window_);
        window_ = nullptr;
        // Runs the default context without blocking until nothing is pending, so work queued by
        // the destroyed window runs while the handset still exists.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }
    handset_.reset();
}

GtkWidget *PanelTest::find(const char *name) {
    return panelview::find_named(window(), name);
}

GtkWidget *PanelTest::named(const char *name) {
    GtkWidget *widget = find(name);
    if (widget == nullptr) {
        // A non-fatal failure; the caller gets null, and the text readers below then return an
        // empty string.
        ADD_FAILURE() << "the window has no widget named " << name;
    }
    return widget;
}

void PanelTest::press(const char *name) {
    GtkWidget *widget = named(name);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(gtk_widget_is_sensitive(widget)) << name << " cannot be pressed";
    ASSERT_TRUE(gtk_widget_is_drawable(widget)) << name << " is not shown";
    // The press fails unless the widget is sensitive and drawable, and gtk_widget_activate reports
    // that it handled the activation.
    ASSERT_TRUE(gtk_widget_activate(widget)) << name << " does not react to a press";
}

void PanelTest::type_into(const char *name, const std::string &text) {
    GtkWidget *row = named(name);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(gtk_widget_is_sensitive(row)) << name << " cannot be edited";
    // The named row is an editable that delegates; the text goes into the field it delegates to.
    GtkEditable *field = gtk_editable_get_delegate(GTK_EDITABLE(row));
    ASSERT_NE(field, nullptr) << name << " has no text field";
    gtk_editable_set_text(field, text.c_str());
    /* Enter in the text field. */
    g_signal_emit_by_name(field, "activate");
}

std::string PanelTest::power_subtitle() {
    return panelview::power_subtitle(window());
}

bool PanelTest::switch_active() {
    // named is checked first, so a missing switch is reported as a failure instead of reading
    // false.
    return named("power-switch") != nullptr && panelview::switch_active(window());
}

std::string PanelTest::label_text(const char *name) {
    return named(name) == nullptr ? "" : panelview::label_text(window(), name);
}

std::string PanelTest::entry_text(const char *name) {
    return named(name) == nullptr ? "" : panelview::entry_text(window(), name);
}

std::string PanelTest::toast_text() {
    return panelview::toast_text(window());
}

bool PanelTest::presence_page_shown() {
    return named("panel-stack") != nullptr && panelview::presence_page_shown(window());
}

bool PanelTest::eventually(const std::function<bool()> &predicate) {
    // Polls for up to ten seconds.
    return sim::wait_until(predicate, 10s);
}

void PanelTest::resize(int width, int height) {
    // Updated first, so a later screenshot checks the surface against the new width.
    width_ = width;
    gtk_window_set_default_size(window_, width, height);
    GdkSurface *surface = gtk_native_get_surface(GTK_NATIVE(window_));
    // The default size applies only once the surface is resized, so this waits until the surface
    // actually reaches that width.
    ASSERT_TRUE(eventually([&] { return gdk_surface_get_width(surface) == width; }))
        << "the window stays " << gdk_surface_get_width(surface) << " wide";
}

void PanelTest::screenshot(const std::string &name) {
    GtkWidget *widget = window();
    bool drawn = false;
    {
        // drawn is set only by the callback given to AfterFrames with a count of two; the block
        // ends AfterFrames' life before the picture is saved.
        const panelview::AfterFrames frames(widget, 2, [&] { drawn = true; });
        ASSERT_TRUE(eventually([&] { return drawn; })) << "the window draws no frames";
    }
    /* The X window is as wide as asked for: the content's least width fits into it. */
    GdkSurface *surface = gtk_native_get_surface(GTK_NATIVE(widget));
    EXPECT_EQ(gdk_surface_get_width(surface), width_) << "the content is wider than the window";

    const std::filesystem::path folder =
        std::filesystem::path(KESA_SOURCE_DIR) / "artifacts" / "panel";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".png")).string();
    const std::string why_not = panelview::save_png(widget, path);
    // save_png gives an empty string on success, otherwise the reason it failed.
    ASSERT_EQ(why_not, "") << "no screenshot " << path;
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

std::size_t PanelTest::polkit_checks() {
    // Asks the fake polkit's mock interface for the CheckAuthorization calls it recorded; the
    // reply holds one array entry per recorded call.
    sim::CallReply reply =
        sim::call_and_wait(handset_->client().connection(),
                           {sim::FakePolkit::kBusName, sim::FakePolkit::kPath,
                            "org.freedesktop.DBus.Mock", "GetMethodCalls"},
                           g_variant_new("(s)", "CheckAuthorization"), G_VARIANT_TYPE("(a(tav))"));
    if (!reply.ok()) {
        ADD_FAILURE() << "polkit's call log: " << reply.error;
        // A failed query is a non-fatal failure and counts as zero checks.
        return 0;
    }
    const kesa::VariantOwner calls(g_variant_get_child_value(reply.value.get(), 0));
    return g_variant_n_children(calls.get());
}

} // namespace paneltest
