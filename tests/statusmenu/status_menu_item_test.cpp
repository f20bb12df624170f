// The status-menu item against the real daemon: what it shows after each of the daemon's
// changes, the calls it makes, its banners, its tap and an item without a bus. How it follows
// the daemon ending and starting is in daemon_presence_test.cpp.
#include "shell_fixture.h"

#include "base/bus_call.h"
#include "glib_owners.h"
#include "base/wait_until.h"

#include <kesa_names.h>
#include <pelo.h>
#include <tarmen-banner.h>

#include <dbus/dbus-glib-lowlevel.h>
#include <dbus/dbus-glib.h>
#include <gtk/gtk.h>

#include <csignal>

namespace statusmenu_test {
namespace {

using namespace std::chrono_literals;

// These texts match the English catalog that start_shell binds.
constexpr const char *kTitle = "FM transmitter";
constexpr const char *kOffText = "Off";
constexpr const char *kIcon = "general_fm_transmitter";
// Width in pixels of the status-area icon while on; view() reads it as the pixbuf's width.
constexpr int kStatusIconSize = 18;

// A shown item has exactly two visible labels, the title then the value, plus the button icon;
// without a status icon the width is 0.
ItemView showing(const std::string &value, bool status_icon) {
    return {true, {kTitle, value}, kIcon, status_icon ? kStatusIconSize : 0};
}

TEST_F(StatusMenuTest, StoredOffShowsTheOffTextAndCallsNothingUntilTheFirstChange) {
    sim::HandsetOptions options;
    // The stored setting makes the daemon start with the transmitter off.
    options.gconf_bools["/system/kesa/enabled"] = false;
    ASSERT_NO_FATAL_FAILURE(start_handset(std::move(options)));
    watch_shell_calls();
    ASSERT_NO_FATAL_FAILURE(start_shell());

    EXPECT_EQ(view(), showing(kOffText, false));
    // The marker must be the first and only entry, which proves that the item made no call while
    // nothing changed.
    send_marker_call();
    ASSERT_TRUE(wait_for_shell_calls({kMarkerCall})) << ::testing::PrintToString(shell_calls());
    screenshot("off-at-start");

    ASSERT_NO_FATAL_FAILURE(switch_on_at(107900));
    EXPECT_TRUE(wait_for_view(showing("107.9 MHz", true))) << view();
}

TEST_F(StatusMenuTest, ShowsTheFrequencyWhileOnAndTheOffTextAfterwards) {
    ASSERT_NO_FATAL_FAILURE(start_handset());
    watch_shell_calls();
    ASSERT_NO_FATAL_FAILURE(start_shell());

    ASSERT_NO_FATAL_FAILURE(switch_on_at(107900));
    ASSERT_TRUE(wait_for_view(showing("107.9 MHz", true))) << view();
    screenshot("on-107.9");

    // While on, a frequency change alone updates the label and keeps the status icon.
    set_property("frequency", g_variant_new_uint32(100000));
    ASSERT_TRUE(wait_for_view(showing("100.0 MHz", true))) << view();
    screenshot("on-100.0");

    // The snapshot makes the switch-off expect exactly two more reads.
    std::vector<std::string> calls = shell_calls();
    set_property("state", g_variant_new_string("disabled"));
    ASSERT_TRUE(wait_for_view(showing(kOffText, false))) << view();
    screenshot("off");
    /* The frequency is still read before the state turns the value into the off text. */
    calls.insert(calls.end(), {"Get frequency", "Get state"});
    EXPECT_TRUE(wait_for_shell_calls(calls)) << ::testing::PrintToString(shell_calls());
}

// No watch_shell_calls here: only the first view matters, which start_shell's settle has already
// drawn.
TEST_F(StatusMenuTest, AShellStartedWhileOnShowsTheFrequencyAtOnce) {
    ASSERT_NO_FATAL_FAILURE(start_handset());
    set_property("frequency", g_variant_new_uint32(88100));
    set_property("state", g_variant_new_string("enabled"));
    ASSERT_NO_FATAL_FAILURE(start_shell());
    EXPECT_EQ(view(), showing("88.1 MHz", true));
}

/* A client of the daemon on a main context of its own, so that the test can change the daemon
 * and see its "Changed" while the shell's main loop stands still. */
class QuietClient {
  public:
    explicit QuietClient(const std::string &address) : context_(g_main_context_new()) {
        // Subscribing while the new context is thread default makes on_changed run on that
        // context, not on the default one where the shell's main loop runs.
        g_main_context_push_thread_default(context_);
        try {
            connection_ = sim::open_bus_connection(address);
            subscription_ = g_dbus_connection_signal_subscribe(
                connection_.get(), nullptr, KESA_DEVICE_INTERFACE, "Changed", KESA_OBJECT_PATH,
                nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_changed, &changes_, nullptr);
        } catch (const std::exception &failure) {
            // On failure connection_ stays empty, and the pop below still runs, so the context
            // stack stays balanced.
            ADD_FAILURE() << "quiet client cannot connect: " << failure.what();
        }
        g_main_context_pop_thread_default(context_);
    }

    ~QuietClient() {
        // Unsubscribes before the connection goes, so on_changed cannot run after this object is
        // destroyed.
        if (connection_)
            g_dbus_connection_signal_unsubscribe(connection_.get(), subscription_);
        connection_.reset();
        g_main_context_unref(context_);
    }

    bool set(const char *property, GVariant *value) {
        GError *error = nullptr;
        // Blocks up to 10 s without iterating the default context, so the shell does not handle
        // the resulting "Changed" meanwhile.
        kesa::VariantOwner reply(g_dbus_connection_call_sync(
            connection_.get(), KESA_SERVICE_NAME, KESA_OBJECT_PATH, KESA_PROPERTIES_INTERFACE,
            "Set", g_variant_new("(ssv)", KESA_DEVICE_INTERFACE, property, value), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error));
        if (!reply) {
            ADD_FAILURE() << "Set " << property << ": " << kesa::error_text(error);
            // error is freed only on failure; on success it stays null.
            g_error_free(error);
        }
        return reply != nullptr;
    }

    /* Runs only this client's main context until `count` "Changed" have arrived or 20 s
     * have passed. */
    bool wait_for_changes(int count) {
        bool timed_out = false;
        // The timeout source sets the flag on this context, so the loop below ends after at most
        // 20 s even when no signal arrives.
        GSource *timeout = g_timeout_source_new_seconds(20);
        g_source_set_callback(
            timeout,
            [](gpointer flag) {
                *static_cast<bool *>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &timed_out, nullptr);
        g_source_attach(timeout, context_);
        // Each blocking iteration wakes on a signal or on the timeout; the shell's default context
        // is never iterated here.
        while (changes_ < count && !timed_out)
            g_main_context_iteration(context_, TRUE);
        // destroy removes the source when it has not fired; unref drops the reference from its
        // creation.
        g_source_destroy(timeout);
        g_source_unref(timeout);
        // changes_ counts every "Changed" since construction, so counts are cumulative across
        // calls.
        return changes_ >= count;
    }

  private:
    static void on_changed(GDBusConnection *, const gchar *, const gchar *, const gchar *,
                           const gchar *, GVariant *, gpointer changes) {
        ++*static_cast<int *>(changes);
    }

    GMainContext *context_;
    kesa::ObjectOwner<GDBusConnection> connection_;
    guint subscription_ = 0;
    int changes_ = 0;
};

TEST_F(StatusMenuTest, ADaemonThatDoesNotAnswerLeavesTheItemAsItWas) {
    ASSERT_NO_FATAL_FAILURE(start_handset());
    watch_shell_calls();
    ASSERT_NO_FATAL_FAILURE(start_shell());
    /* Both "Changed" taken, so that only the next one meets the stopped daemon. */
    ASSERT_NO_FATAL_FAILURE(switch_on_at(107900));
    ASSERT_TRUE(wait_for_view(showing("107.9 MHz", true))) << view();

    QuietClient quiet(handset().system_bus().address());
    // The quiet client's change produces a "Changed" while the shell's loop stands still, so the
    // shell has not yet read it.
    ASSERT_TRUE(quiet.set("frequency", g_variant_new_uint32(100000)));
    ASSERT_TRUE(quiet.wait_for_changes(1));
    // The daemon stops after sending the "Changed" and before the shell has asked it anything.
    ASSERT_TRUE(handset().daemon_process()->send_signal(SIGSTOP));
    /* The shell now takes the "Changed": its read of the frequency waits for the binding's
     * timeout (25 s) and fails. The daemon's 50 s auto-off must not run out meanwhile. */
    const bool read_tried = sim::wait_until([&] { return shell_calls().size() > 4; }, 20s);
    EXPECT_TRUE(host().settle(60s));
    // SIGCONT comes before the assertions, so a failure cannot leave the daemon stopped.
    ASSERT_TRUE(handset().daemon_process()->send_signal(SIGCONT));
    ASSERT_TRUE(read_tried);
    // Exactly one new call: after the failed frequency read the item reads no state and keeps its
    // earlier view.
    EXPECT_EQ(shell_calls().size(), 5u) << ::testing::PrintToString(shell_calls());
    EXPECT_EQ(shell_calls().back(), "Get frequency");
    EXPECT_EQ(view(), showing("107.9 MHz", true));
    screenshot("daemon-stopped");

    // The resumed daemon is read again on its next change.
    set_property("frequency", g_variant_new_uint32(88100));
    EXPECT_TRUE(wait_for_view(showing("88.1 MHz", true))) << view();
}

TEST_F(StatusMenuTest, HeadphonesWhileOnGiveOneBannerAndTheOffText) {
    ASSERT_NO_FATAL_FAILURE(start_handset());
    watch_shell_calls();
    ASSERT_NO_FATAL_FAILURE(start_shell());
    /* The fake HAL answers the daemon only while no "Changed" keeps the shell waiting. */
    ASSERT_NO_FATAL_FAILURE(switch_on_at(107900));
    ASSERT_TRUE(wait_for_view(showing("107.9 MHz", true))) << view();
    ASSERT_EQ(tarmen_banner_count(), 0u);

    // A headphone jack type together with the ButtonPressed condition lets the daemon see
    // headphones and switch off.
    handset().hal().set_jack_types({"headphone"});
    ASSERT_TRUE(handset().hal().emit_jack_condition("ButtonPressed", ""));
    ASSERT_TRUE(wait_for_view(showing(kOffText, false))) << view();
    ASSERT_TRUE(sim::wait_until([] { return tarmen_banner_count() > 0; }, 20s));
    screenshot("headphones-banner");

    const std::string text = "FM transmitter switched off: headphones are connected";
    std::size_t errors_sent = 0;
    // The daemon must send its Error signal once, with kesa_ni_cable_error as its only argument,
    // and the item must turn it into exactly one banner.
    for (const sim::BusEvent &event : handset().client().events()) {
        if (event.kind == sim::BusEvent::Kind::Signal && event.member == "Error") {
            EXPECT_EQ(event.args, std::vector<std::string>{"kesa_ni_cable_error"});
            ++errors_sent;
        }
    }
    EXPECT_EQ(errors_sent, 1u);
    EXPECT_EQ(tarmen_banner_count(), 1u);
    EXPECT_STREQ(tarmen_banner_text(0), text.c_str());
    // The banner has no icon and is attached to the item widget.
    EXPECT_EQ(tarmen_banner_icon_name(0), nullptr);
    EXPECT_EQ(tarmen_banner_widget(0), item());
    EXPECT_EQ(host().visible_banners(), std::vector<std::string>{text});
}

TEST_F(StatusMenuTest, ATapOpensTheControlPanelApplet) {
    ASSERT_NO_FATAL_FAILURE(start_handset());
    ASSERT_NO_FATAL_FAILURE(start_shell());
    // The item's child is the button the tap goes to.
    GtkWidget *button = gtk_bin_get_child(GTK_BIN(item()));
    ASSERT_TRUE(GTK_IS_BUTTON(button));

    // A click with button 1 and no modifiers.
    ASSERT_TRUE(gtk_test_widget_click(button, 1, GdkModifierType(0)));
    ASSERT_TRUE(sim::wait_until([] { return pelo_applet_launch_count() > 0; }, 20s));
    EXPECT_EQ(pelo_applet_launch_count(), 1u);
    PeloAppletLaunch launch;
    ASSERT_TRUE(pelo_applet_launch_get(0, &launch));
    EXPECT_STREQ(launch.application, "statusmenu-kesa");
    EXPECT_STREQ(launch.file, "libcpkesa.so");
    // The launch carries the item widget as its data and is marked as started by the user.
    EXPECT_EQ(launch.data, item());
    EXPECT_TRUE(launch.user_activated);
}

/* GLib warnings and criticals, recorded while an item is finalized. */
std::vector<std::string> &logged_problems() {
    // A function-local static, so record_problem can reach it without user data.
    static std::vector<std::string> problems;
    return problems;
}

void record_problem(const gchar *domain, GLogLevelFlags, const gchar *message, gpointer) {
    logged_problems().push_back(std::string(domain != nullptr ? domain : "") + ": " + message);
}

TEST_F(StatusMenuTest, AnItemWithoutABusIsNeverShownAndReleasesOnlyItsContext) {
    ASSERT_NO_FATAL_FAILURE(use_missing_system_bus());
    // Counted before the shell starts, so the item's own context shows as one more.
    const guint contexts_before = pelo_live_context_count();
    ASSERT_NO_FATAL_FAILURE(start_shell());
    // An empty ItemView: not mapped, no labels, no icon and no status icon.
    EXPECT_EQ(view(), ItemView{});
    EXPECT_EQ(gtk_bin_get_child(GTK_BIN(item())), nullptr);
    EXPECT_EQ(pelo_live_context_count(), contexts_before + 1);
    screenshot("never-shown");

    gpointer finalized = item();
    // The weak pointer becomes null when the item is finalized, which proves that destroy freed
    // it.
    g_object_add_weak_pointer(G_OBJECT(item()), &finalized);
    // The default handler is replaced only around the destroy and is restored right after it.
    GLogFunc previous = g_log_set_default_handler(record_problem, nullptr);
    gtk_widget_destroy(item());
    g_log_set_default_handler(previous, nullptr);
    EXPECT_EQ(finalized, nullptr);
    // Finalizing the item releases exactly its one context.
    EXPECT_EQ(pelo_live_context_count(), contexts_before);
    EXPECT_TRUE(logged_problems().empty()) << ::testing::PrintToString(logged_problems());
}

} // namespace
} // namespace statusmenu_test
