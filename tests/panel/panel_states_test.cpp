// What the window shows in each state of the transmitter and the service, checked on its
// widgets and kept as a screenshot at a phone's width; and that the window switches, tunes and
// names the real transmitter.
#include <linux/videodev2.h>

#include "e2e_support.h"
#include "panel_fixture.h"

namespace {

using namespace paneltest;
using e2e::get_string;
using e2e::get_uint;

TEST_F(PanelTest, SwitchingOnPutsTheModulatorOnTheAirAtTheShownFrequency) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(power_subtitle(), "Off");
    EXPECT_FALSE(switch_active());
    EXPECT_TRUE(gtk_widget_is_sensitive(named("power-switch")));
    const std::optional<guint32> first = get_uint(handset(), "frequency");
    ASSERT_TRUE(first);
    EXPECT_EQ(label_text("frequency-label"), kesaclient::format_mhz(*first) + " MHz");
    screenshot("off");

    type_into("frequency-entry", "100.0");
    ASSERT_TRUE(eventually([&] { return get_uint(handset(), "frequency") == 100000u; }));
    type_into("rds-ps-entry", "KESA FM");
    ASSERT_TRUE(eventually([&] { return get_string(handset(), "rds_ps") == "KESA FM"; }));
    press("power-switch");
    ASSERT_TRUE(eventually([&] { return power_subtitle() == "On the air"; })) << power_subtitle();

    EXPECT_EQ(get_string(handset(), "state"), "enabled");
    sim::V4l2Modulator &modulator = handset().modulator();
    EXPECT_EQ(modulator.value(V4L2_CID_AUDIO_MUTE), 0) << "on the air means sound on";
    EXPECT_EQ(modulator.frequency(),
              sim::V4l2Modulator::units_from_khz(100000, modulator.options().low_units));
    EXPECT_EQ(modulator.text(V4L2_CID_RDS_TX_PS_NAME).substr(0, 7), "KESA FM");
    EXPECT_TRUE(switch_active());
    EXPECT_EQ(label_text("frequency-label"), "100.0 MHz");
    EXPECT_EQ(entry_text("frequency-entry"), "100.0");
    EXPECT_EQ(entry_text("rds-ps-entry"), "KESA FM");
    screenshot("on_air");

    /* On a desktop the rows keep a readable width in the middle. */
    ASSERT_NO_FATAL_FAILURE(resize(800, kPhoneHeight));
    screenshot("on_air_desktop");
}

// Headphones switch the transmitter off: the service's Error signal is told in a toast, the
// switch goes off and cannot be switched on, and the reason is shown beside it.
TEST_F(PanelTest, HeadphonesSwitchItOffAndTheReasonIsShown) {
    ASSERT_NO_FATAL_FAILURE(start());
    press("power-switch");
    ASSERT_TRUE(eventually([&] { return power_subtitle() == "On the air"; }));

    handset().hands().headphones(true);
    ASSERT_TRUE(eventually([&] { return power_subtitle() == "Headphones are connected"; }))
        << power_subtitle();
    EXPECT_FALSE(switch_active());
    EXPECT_FALSE(gtk_widget_is_sensitive(named("power-switch")));
    ASSERT_TRUE(eventually([&] { return !toast_text().empty(); }));
    EXPECT_EQ(toast_text(), "The transmitter was switched off: headphones connected");
    screenshot("blocked_by_headphones");

    handset().hands().headphones(false);
    /* The service resumes by itself once the headphones are out. */
    EXPECT_TRUE(eventually([&] { return power_subtitle() == "On the air"; })) << power_subtitle();
}

// While the transmitter is off the service announces no change of a blocking condition: the
// window in focus reads it again by itself, and shows the reason and then its clearing.
TEST_F(PanelTest, AReasonThatArisesWhileOffIsShownToTheWindowInFocus) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(eventually([&] { return gtk_window_is_active(GTK_WINDOW(window())); }))
        << "the window never had the focus";
    handset().hands().headphones(true);
    EXPECT_TRUE(eventually([&] { return power_subtitle() == "Headphones are connected"; }))
        << power_subtitle();
    EXPECT_FALSE(gtk_widget_is_sensitive(named("power-switch")));
    handset().hands().headphones(false);
    EXPECT_TRUE(eventually([&] { return power_subtitle() == "Off"; })) << power_subtitle();
    EXPECT_TRUE(gtk_widget_is_sensitive(named("power-switch")));
}

TEST_F(PanelTest, AnUnpluggedModulatorIsNoTransmitter) {
    ASSERT_NO_FATAL_FAILURE(start());
    handset().unplug_modulator(0);
    ASSERT_TRUE(eventually([&] { return power_subtitle() == "No FM transmitter connected"; }))
        << power_subtitle();
    EXPECT_FALSE(switch_active());
    EXPECT_FALSE(gtk_widget_is_sensitive(named("power-switch")));
    screenshot("no_transmitter");
}

// polkit refuses: its words in a toast, and the switch back off.
TEST_F(PanelTest, SwitchingOnRefusedByPolkitIsToldAndUndone) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(handset().polkit().allow(false));
    press("power-switch");
    ASSERT_TRUE(eventually([&] { return !toast_text().empty(); }));
    EXPECT_EQ(toast_text(), "Could not switch on: Not authorized to change the FM transmitter");
    EXPECT_FALSE(switch_active());
    EXPECT_EQ(power_subtitle(), "Off");
    EXPECT_EQ(get_string(handset(), "state"), "disabled");
    screenshot("refused_by_polkit");
}

// Gone with no activation file on the bus: nothing can be changed, the page says so.
TEST_F(PanelTest, AServiceThatIsGoneAndCannotBeStartedIsNotInstalled) {
    ASSERT_NO_FATAL_FAILURE(start());
    handset().stop_daemon();
    ASSERT_TRUE(eventually([&] { return presence_page_shown(); }));
    GtkWidget *page = named("presence-page");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::string(adw_status_page_get_description(ADW_STATUS_PAGE(page))),
              "The FM transmitter service is not installed.");
    EXPECT_FALSE(gtk_widget_is_drawable(named("power-switch")));
    screenshot("service_not_installed");
}

TEST_F(PanelTest, ABusThatCannotBeReachedIsSaidInWords) {
    const std::string nowhere = "unix:path=/nonexistent/kesa-panel-test-bus";
    ASSERT_NO_FATAL_FAILURE(open_window(nowhere));
    ASSERT_TRUE(eventually([&] {
        GtkWidget *page = find("presence-page");
        return presence_page_shown() && page != nullptr &&
               std::string(adw_status_page_get_title(ADW_STATUS_PAGE(page))) == "Unreachable";
    }));
    const std::string said =
        adw_status_page_get_description(ADW_STATUS_PAGE(named("presence-page")));
    EXPECT_EQ(said.rfind("Cannot reach the FM transmitter service: ", 0), 0u) << said;
    EXPECT_TRUE(gtk_widget_is_drawable(named("presence-retry")));
    screenshot("service_unreachable");
}

// Gone but activatable (the service ends itself when idle): the controls stay with a note, and
// a change starts the service again.
TEST_F(PanelTest, AStoppedServiceIsStartedAgainByAChange) {
    ASSERT_NO_FATAL_FAILURE(
        start([](sim::HandsetOptions &options) { options.activatable = true; }));
    const std::string before = label_text("frequency-label");
    handset().stop_daemon();
    ASSERT_TRUE(eventually([&] { return gtk_widget_is_drawable(named("presence-note")); }));
    EXPECT_EQ(label_text("presence-note"),
              "The FM transmitter service is not running; it starts when you use it.");
    EXPECT_FALSE(presence_page_shown());
    EXPECT_EQ(label_text("frequency-label"), before) << "the last values stay";
    screenshot("service_stopped");

    press("frequency-up");
    ASSERT_TRUE(eventually([&] { return handset().daemon_pid().has_value(); }))
        << "the change did not start the service";
    ASSERT_TRUE(eventually([&] { return !gtk_widget_is_drawable(named("presence-note")); }));
    /* A reading may be answered before the change that started the service is done; the
     * Changed after the change brings the new frequency. */
    const auto held = [&] {
        return kesaclient::format_mhz(get_uint(handset(), "frequency").value_or(0)) + " MHz";
    };
    EXPECT_TRUE(eventually([&] { return label_text("frequency-label") == held(); }));
    EXPECT_NE(label_text("frequency-label"), before);
    EXPECT_EQ(label_text("frequency-label"), held());
}

// Values changed by another client are shown, and showing them sends nothing back: polkit is
// asked about the other client's changes only.
TEST_F(PanelTest, ChangesFromElsewhereAreShownWithoutBeingSentBack) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(e2e::set_string(handset(), "state", "enabled"), "ok");
    ASSERT_EQ(e2e::set_uint(handset(), "frequency", 101300), "ok");
    ASSERT_EQ(e2e::set_string(handset(), "rds_ps", "Other"), "ok");
    ASSERT_EQ(e2e::set_string(handset(), "rds_text", "Set elsewhere"), "ok");
    /* Each property is read on its own, so a reading under way while the changes are made
     * may show some of them; the Changed after the last change brings them all. */
    EXPECT_TRUE(eventually([&] {
        return entry_text("rds-text-entry") == "Set elsewhere" && switch_active() &&
               entry_text("frequency-entry") == "101.3" && entry_text("rds-ps-entry") == "Other";
    }));
    EXPECT_TRUE(switch_active());
    EXPECT_EQ(label_text("frequency-label"), "101.3 MHz");
    EXPECT_EQ(entry_text("frequency-entry"), "101.3");
    EXPECT_EQ(entry_text("rds-ps-entry"), "Other");
    EXPECT_FALSE(gtk_widget_is_sensitive(named("rds-text-entry-apply")))
        << "a value from the service is no draft";
    /* One more change from elsewhere, shown once the service has answered it: a Set that the
     * window sent back while showing the others would have reached polkit before it. */
    ASSERT_EQ(e2e::set_string(handset(), "rds_ps", "Last"), "ok");
    ASSERT_TRUE(eventually([&] { return entry_text("rds-ps-entry") == "Last"; }));
    EXPECT_EQ(polkit_checks(), 5u);
}

} // namespace
