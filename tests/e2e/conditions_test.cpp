/*
 * Tests how the daemon reacts to conditions that forbid or pause transmission (headphones, USB,
 * calls, offline mode) and to charger changes, using a simulated handset whose HAL, mode-control
 * and battery services emit them. The Conditions fixture starts the daemon and clears the bus
 * recorder, and each of its helpers flips one condition. A test must call start() before any
 * helper, and switch_on() before it expects a suspension. expect_only() checks the recorded events
 * and then closes the window with a frequency Set, so a late or extra event shows up as a
 * mismatch. Table rows reach the same helpers through lambdas that receive the fixture.
 */
#include "e2e_support.h"

namespace {

using namespace e2e;
using namespace std::string_literals;
using sim::BusEvent;
using sim::Handset;
using sim::HandsetOptions;

// A handset whose daemon serves, with the recorder cleared.
class Conditions : public ::testing::Test {
  public:
    // Clears the one start-up event after waiting for it, so each later check counts only the
    // events its own step caused.
    void start(HandsetOptions options = {}) {
        handset = std::make_unique<Handset>(std::move(options));
        ASSERT_SERVING(*handset);
        ASSERT_TRUE(handset->client().wait_for_events(1, 10s)); /* the start-up "info" */
        handset->client().clear();
    }
    void switch_on() {
        // The two events of a successful switch-on are awaited and cleared, so the suspension that
        // follows is seen on its own.
        ASSERT_EQ(set_string(*handset, "state", "enabled"), "ok");
        ASSERT_TRUE(handset->client().wait_for_events(2, 10s));
        handset->client().clear();
    }
    /* The events a condition caused, then nothing more: a frequency Set sent afterwards is
     * answered and announced with no other event in between or after. */
    void expect_only(const std::vector<BusEvent> &expected) {
        // The result is not checked: if fewer events arrive, the comparison below fails anyway.
        handset->client().wait_for_events(expected.size(), 10s);
        // Setting the current frequency again changes no setting. Its reply and Changed signal act
        // as an end marker, so anything the condition caused late breaks the equality below.
        handset->client().set_async_recorded(
            "frequency", g_variant_new_uint32(*get_uint(*handset, "frequency")));
        std::vector<BusEvent> all = expected;
        all.push_back(reply_ok("frequency"));
        all.push_back(signal("Changed"));
        handset->client().wait_for_events(all.size(), 10s);
        EXPECT_EQ(described(handset->client().events()), described(all));
        handset->client().clear();
    }
    void plug_headphones(bool in) {
        // The HAL's answer is set before the condition is emitted, because the daemon queries it
        // when the signal arrives. An empty type list reads as unplugged.
        handset->hal().set_jack_types(in ? std::vector<std::string>{"headphone"}
                                         : std::vector<std::string>{});
        ASSERT_TRUE(handset->hal().emit_jack_condition("ButtonPressed", "jack"));
    }
    void plug_usb(bool in) {
        // "b_peripheral" reads as a connected USB device and "b_idle" as none. The mode-change
        // signal then makes the daemon query it.
        handset->hal().set_usb_mode(in ? "b_peripheral" : "b_idle");
        ASSERT_TRUE(handset->hal().emit_usb_condition("ModeChanged", ""));
    }
    void call(const char *state) {
        // Every call state is sent with the "voice" type; only the state string varies between
        // tests.
        ASSERT_TRUE(handset->mode_control().emit_call_state(state, "voice"));
    }
    void device_mode(const char *mode) {
        ASSERT_TRUE(handset->mode_control().emit_device_mode(mode));
    }
    // "?" stands for a Get that returned no string, so it never matches an expected state.
    std::string state() { return get_string(*handset, "state").value_or("?"); }
    std::string startable() { return get_string(*handset, "startable").value_or("?"); }

    std::unique_ptr<Handset> handset;
};

// One row per condition raised while transmitting: the bus events it must cause, then the
// startable text and the reply to a new switch-on.
struct RaisedCase {
    const char *name;
    std::function<void(Conditions &)> raise;
    std::vector<BusEvent> events;
    // The "startable" reading after the condition, "true" when it does not forbid switching on.
    const char *startable;
    // The reply to setting state "enabled" afterwards, "ok" when the Set is accepted.
    const char *refusal;
};

// Makes gtest print the row's name in failure output instead of its bytes.
void PrintTo(const RaisedCase &row, std::ostream *out) {
    *out << row.name;
}

class RaisedConditions : public Conditions, public ::testing::WithParamInterface<RaisedCase> {};

TEST_P(RaisedConditions, RaisedWhileOn) {
    const RaisedCase &c = GetParam();
    start();
    switch_on();
    c.raise(*this);
    expect_only(c.events);
    EXPECT_EQ(state(), "disabled");
    EXPECT_EQ(startable(), c.startable);
    // For a call the Set is accepted, so an active call pauses transmission without forbidding a
    // new switch-on.
    EXPECT_EQ(set_string(*handset, "state", "enabled"), c.refusal);
}

// Headphones and USB send an Error signal before Changed and info "0"; a call or offline mode
// switches off without an Error. Device mode "Normal" counts as offline, so only the exact
// lower-case "normal" reads as online.
const RaisedCase kRaisedRows[] = {
    {"headphones",
     [](Conditions &t) { t.plug_headphones(true); },
     {signal("Error", {"kesa_ni_cable_error"}), signal("Changed"), info("0")},
     "Headphones are connected",
     "Headphones are connected"},
    {"usb",
     [](Conditions &t) { t.plug_usb(true); },
     {signal("Error", {"kesa_ni_usb_error"}), signal("Changed"), info("0")},
     "Usb device is connected",
     "Usb device is connected"},
    {"call", [](Conditions &t) { t.call("active"); }, {signal("Changed"), info("0")}, "true", "ok"},
    {"offline",
     [](Conditions &t) { t.device_mode("flight"); },
     {signal("Changed"), info("0")},
     "Device is in offline mode",
     "Device is in offline mode"},
    {"offline_by_letter_case",
     [](Conditions &t) { t.device_mode("Normal"); },
     {signal("Changed"), info("0")},
     "Device is in offline mode",
     "Device is in offline mode"},
};

INSTANTIATE_TEST_SUITE_P(Conditions, RaisedConditions, ::testing::ValuesIn(kRaisedRows), kRowName);

// While off, a condition changes only the startable text, never the state or the bus.
TEST_F(Conditions, RaisedWhileOffOnlyRecordsTheFlag) {
    start();
    plug_headphones(true);
    expect_only({});
    EXPECT_EQ(startable(), "Headphones are connected");
    plug_usb(true);
    call("active");
    device_mode("offline");
    expect_only({});
    /* USB outranks headphones, which outrank offline mode. */
    EXPECT_EQ(startable(), "Usb device is connected");
    // The refusal names offline mode while startable names USB, so the refusal puts offline first
    // and startable puts it last.
    EXPECT_EQ(set_string(*handset, "state", "enabled"), "Device is in offline mode");
    EXPECT_EQ(state(), "disabled");
}

struct ClearedCase {
    const char *name;
    // raise suspends transmission and clear lifts it. Only raise_events are awaited in between.
    std::function<void(Conditions &)> raise, clear;
    std::size_t raise_events; /* "Error" (for headphones and USB), "Changed", "info" */
};

void PrintTo(const ClearedCase &row, std::ostream *out) {
    *out << row.name;
}

class ClearedConditions : public Conditions, public ::testing::WithParamInterface<ClearedCase> {};

TEST_P(ClearedConditions, ClearedWhileSuspendedResumes) {
    const ClearedCase &c = GetParam();
    start();
    switch_on();
    c.raise(*this);
    ASSERT_TRUE(handset->client().wait_for_events(c.raise_events, 10s));
    handset->client().clear();
    c.clear(*this);
    // Lifting the only condition switches transmission back on, announced with info "1".
    expect_only({signal("Changed"), info("1")});
    EXPECT_EQ(state(), "enabled");
}

// A call is lifted by "none" and also by "Active", so only the exact lower-case "active" keeps it
// raised. Offline mode has no row because it is never undone.
const ClearedCase kClearedRows[] = {
    {"headphones", [](Conditions &t) { t.plug_headphones(true); },
     [](Conditions &t) { t.plug_headphones(false); }, 3},
    {"usb", [](Conditions &t) { t.plug_usb(true); }, [](Conditions &t) { t.plug_usb(false); }, 3},
    {"call", [](Conditions &t) { t.call("active"); }, [](Conditions &t) { t.call("none"); }, 2},
    {"call_by_letter_case", [](Conditions &t) { t.call("active"); },
     [](Conditions &t) { t.call("Active"); }, 2},
};

INSTANTIATE_TEST_SUITE_P(Conditions, ClearedConditions, ::testing::ValuesIn(kClearedRows),
                         kRowName);

TEST_F(Conditions, ResumeWaitsForTheOtherConditions) {
    start();
    switch_on();
    plug_headphones(true);
    call("active");
    // The three awaited events are the headphones' Error, Changed and info; the call raised after
    // them is expected to add none.
    ASSERT_TRUE(handset->client().wait_for_events(3, 10s));
    handset->client().clear();
    call("idle"); /* headphones still in: nothing switches */
    expect_only({});
    EXPECT_EQ(state(), "disabled");
    // Resume comes only when the last suspending condition is gone.
    plug_headphones(false);
    expect_only({signal("Changed"), info("1")});
    EXPECT_EQ(state(), "enabled");
}

TEST_F(Conditions, OfflineIsNeitherSuspendedNorUndone) {
    start();
    switch_on();
    device_mode("offline");
    expect_only({signal("Changed"), info("0")});
    // Returning to "normal" leaves transmission off and emits nothing, though startable becomes
    // "true" again.
    device_mode("normal");
    expect_only({});
    EXPECT_EQ(state(), "disabled");
    EXPECT_EQ(startable(), "true");
}

TEST_F(Conditions, CallEndingWhileOfflineAnnouncesARefusedResume) {
    start();
    switch_on();
    call("active");
    ASSERT_TRUE(handset->client().wait_for_events(2, 10s));
    handset->client().clear();
    // Offline mode while already suspended adds no event. Ending the call then brings Changed with
    // info "0": the resume is announced but refused.
    device_mode("offline");
    call("none");
    expect_only({signal("Changed"), info("0")});
    EXPECT_EQ(state(), "disabled");
}

// calibrated is the power level in the calibration block, used without a charger; with_charger is
// the lowered level. Example: 150 gives 125 with a charger, 130 gives 120.
struct ChargerCase {
    const char *name;
    std::uint32_t calibrated;
    const char *with_charger;
    const char *without;
};

void PrintTo(const ChargerCase &row, std::ostream *out) {
    *out << row.name;
}

class ChargerCalibrations : public Conditions, public ::testing::WithParamInterface<ChargerCase> {};

TEST_P(ChargerCalibrations, ChargerLowersThePowerWhileOn) {
    const ChargerCase &c = GetParam();
    HandsetOptions options;
    // Only the middle value comes from the row; the outer two are 1 in every row.
    options.calibration_block = HandsetOptions::calibration_block_with(1, c.calibrated, 1);
    start(options);
    ASSERT_TRUE(handset->battery().emit_charger_connected()); /* off: flag only */
    expect_only({});
    // A charger plugged in while off writes nothing to power_level; the level is applied at
    // switch-on.
    EXPECT_EQ(handset->chip().read("power_level"), "");
    switch_on();
    EXPECT_EQ(handset->chip().text("power_level"), c.with_charger);
    // The reset lets the next read prove that the disconnect wrote a level instead of leaving the
    // old one.
    handset->chip().reset("power_level");
    ASSERT_TRUE(handset->battery().emit_charger_disconnected());
    // Charger changes never reach the bus; while on, they only rewrite the chip's power level.
    expect_only({});
    EXPECT_EQ(handset->chip().text("power_level"), c.without);
    ASSERT_TRUE(handset->battery().emit_charger_connected());
    expect_only({});
    EXPECT_EQ(handset->chip().text("power_level"), c.with_charger);
}

const ChargerCase kChargerRows[] = {
    {"calibrated_150", 150, "125", "150"},
    {"calibrated_130", 130, "120", "130"},
};

INSTANTIATE_TEST_SUITE_P(Conditions, ChargerCalibrations, ::testing::ValuesIn(kChargerRows),
                         kRowName);

TEST_F(Conditions, StartUpReadingsOnlySetFlags) {
    HandsetOptions options;
    // Every condition is present before the daemon starts, and the vbus reading ends in a newline.
    // None of them switches anything or writes to stderr.
    options.jack_types = {"headphone", "microphone"};
    options.usb_mode = "a_host";
    options.device_mode = "offline";
    options.vbus = "1\n";
    start(options);
    EXPECT_EQ(state(), "disabled");
    // startable names the highest-ranked condition present. As each is cleared below, it falls to
    // headphones, then offline mode, then "true".
    EXPECT_EQ(startable(), "Usb device is connected");
    EXPECT_EQ(handset->mode_control().last_mode_argument(), "com.kavri.vorn.request");
    plug_usb(false);
    EXPECT_EQ(startable(), "Headphones are connected");
    plug_headphones(false);
    EXPECT_EQ(startable(), "Device is in offline mode");
    device_mode("normal");
    EXPECT_EQ(startable(), "true");
    // Lifting the conditions while off emitted nothing at all.
    expect_only({});
    /* The supply was present: the power is lowered from the first switch-on. */
    switch_on();
    EXPECT_EQ(handset->chip().text("power_level"), "125");
    EXPECT_EQ(handset->daemon_stderr(), "");
}

struct UsbSupplyCase {
    const char *name;
    // nullopt leaves the vbus reading absent.
    std::optional<std::string> vbus;
    const char *power;
};

void PrintTo(const UsbSupplyCase &row, std::ostream *out) {
    *out << row.name;
}

class UsbSupplies : public Conditions, public ::testing::WithParamInterface<UsbSupplyCase> {};

TEST_P(UsbSupplies, UsbSupplyReadings) {
    const UsbSupplyCase &c = GetParam();
    HandsetOptions options;
    options.vbus = c.vbus;
    start(options);
    switch_on();
    EXPECT_EQ(handset->chip().text("power_level"), c.power);
}

// "1" and "A" count as a present supply and lower the level to 125; "0", an empty reading or none
// keep it at 150.
const UsbSupplyCase kUsbSupplyRows[] = {
    {"vbus_1", "1"s, "125"},
    {"vbus_0", "0"s, "150"},
    {"vbus_letter", "A"s, "125"},
    {"vbus_empty", ""s, "150"},
    {"vbus_missing", std::nullopt, "150"},
};

INSTANTIATE_TEST_SUITE_P(Conditions, UsbSupplies, ::testing::ValuesIn(kUsbSupplyRows), kRowName);

TEST_F(Conditions, ModeControlMissingLeavesUsbAndChargerUnwatched) {
    HandsetOptions options;
    options.mode_control = false;
    start(options);
    // The failed device-state query is logged once with empty parentheses, and the HAL's USB mode
    // is never queried, not at start and not after a USB signal.
    EXPECT_EQ(handset->daemon_stderr(), "kesad: ERROR: Unable to get device state ()\n");
    EXPECT_EQ(handset->hal().usb_queries(), 0);
    plug_usb(true);
    ASSERT_TRUE(handset->battery().emit_charger_connected());
    // Without mode control, neither USB nor the charger has any effect: no events, startable stays
    // "true", and the power stays 150.
    expect_only({});
    EXPECT_EQ(startable(), "true");
    EXPECT_EQ(handset->hal().usb_queries(), 0);
    switch_on();
    EXPECT_EQ(handset->chip().text("power_level"), "150");
    /* Headphones are still watched. */
    plug_headphones(true);
    expect_only({signal("Error", {"kesa_ni_cable_error"}), signal("Changed"), info("0")});
}

TEST_F(Conditions, FailingHalQueriesKeepTheFlags) {
    start();
    switch_on();
    handset->hal().set_jack_fails(true);
    handset->hal().set_usb_fails(true);
    handset->hal().set_jack_types({"headphone"});
    handset->hal().set_usb_mode("b_peripheral");
    // The signal name "x" still triggers both queries, which fail and are logged.
    ASSERT_TRUE(handset->hal().emit_jack_condition("x", ""));
    ASSERT_TRUE(handset->hal().emit_usb_condition("x", ""));
    expect_only({});
    // A failed query leaves the flags as they were, so transmission stays on despite the HAL's new
    // answers.
    EXPECT_EQ(state(), "enabled");
    EXPECT_EQ(handset->daemon_stderr(), "kesad: ERROR: Unable to get headphone connector state ()\n"
                                        "kesad: ERROR: Unable to get device state ()\n");
}

} // namespace
