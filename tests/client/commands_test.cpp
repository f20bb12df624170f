// kesactl's commands against the real daemon in the simulated handset.
#include <gtest/gtest.h>

#include <functional>

#include "base/wait_until.h"
#include "handset.h"
#include "kesactl_run.h"
#include "service_call_monitor.h"
#include "values.h"

namespace {

using namespace std::chrono_literals;
using client_test::ClientRun;
using client_test::run_kesactl;
using sim::BusEvent;
using sim::Handset;

// Frequency in kHz that the daemon finds stored when it starts; status prints it as 95.0 MHz.
// signals_then_nothing sends it back when a Get of frequency gives no number.
constexpr int kStoredFrequency = 95000;

// Makes the simulated GConf hold kStoredFrequency under the daemon's frequency key, so every test
// starts from a known frequency. The fixture and the activation test both build a Handset from
// these options.
sim::HandsetOptions stored_frequency_options() {
    sim::HandsetOptions options;
    options.gconf_ints["/system/kesa/frequency"] = kStoredFrequency;
    return options;
}

// Keeps the recorder's order, so a whole sequence of replies and signals can be compared with a
// list of strings.
std::vector<std::string> described(const std::vector<BusEvent> &events) {
    std::vector<std::string> lines;
    for (const BusEvent &event : events) {
        lines.push_back(event.describe());
    }
    return lines;
}

// A serving daemon with the start-up notice taken off the recorder.
class Kesactl : public ::testing::Test {
  public:
    // Exactly one event, the start-up notice, is awaited and then cleared, so each test's recorder
    // starts empty. A daemon that does not reach serving stops the test here, with its stderr
    // printed.
    void SetUp() override {
        handset = std::make_unique<Handset>(stored_frequency_options());
        ASSERT_TRUE(handset->start_and_wait_until_serving()) << handset->daemon_stderr();
        ASSERT_TRUE(handset->client().wait_for_events(1, 10s));
        handset->client().clear();
    }

    /* The daemon's signals since the last call, and nothing after them: a frequency Set sent
     * now is answered and announced with no other signal in between or after. */
    std::vector<std::string> signals_then_nothing(std::size_t expected) {
        // The result of this wait is not checked: a missing or extra signal shows up in the
        // returned lines instead.
        handset->client().wait_for_events(expected, 10s);
        // The current frequency is read back and Set again unchanged, so the daemon answers and
        // announces a Set that marks the end of whatever it had sent before.
        const guint32 frequency =
            sim::uint_value(handset->client().get("frequency")).value_or(kStoredFrequency);
        handset->client().set_async_recorded("frequency", g_variant_new_uint32(frequency));
        // The awaited count is the expected signals plus the Set's reply and its Changed signal.
        handset->client().wait_for_events(expected + 2, 10s);
        std::vector<std::string> lines = described(handset->client().events());
        // Cleared so the next check, or the next call here, starts from nothing.
        handset->client().clear();
        const std::vector<std::string> sentinel = {"reply Set frequency: ok", "signal Changed()"};
        // For the On row, the four lines [Changed(), info(connected, 1, kesa), reply Set
        // frequency: ok, Changed()] end in the sentinel, so the last two are cut and two lines are
        // returned. A late signal or an error reply leaves the tail unmatched, and a note is
        // appended so the comparison fails with a readable line.
        if (lines.size() >= 2 && std::equal(sentinel.begin(), sentinel.end(), lines.end() - 2)) {
            lines.resize(lines.size() - 2);
        } else {
            lines.push_back("(the sentinel Set was not answered as expected)");
        }
        return lines;
    }

    // A failed Get, or a value that is not a string, reads as "(no answer)", so it fails an
    // equality check instead of ending the test.
    std::string text(const char *property) {
        return sim::string_value(handset->client().get(property)).value_or("(no answer)");
    }
    // A failed Get, or a value that is not an unsigned 32-bit number, reads as 0.
    guint32 number(const char *property) {
        return sim::uint_value(handset->client().get(property)).value_or(0);
    }

    // The jack type is set before the HAL condition is emitted, so the daemon finds headphones
    // when it reacts to the insertion.
    void plug_headphones() {
        handset->hal().set_jack_types({"headphone"});
        ASSERT_TRUE(handset->hal().emit_jack_condition("ButtonPressed", "jack_insert"));
        /* Routed to the daemon before this Get, so the daemon has taken it in. */
        ASSERT_EQ(text("startable"), "Headphones are connected");
    }

    // Built in SetUp and released with the fixture, so each test gets its own bus and daemon.
    std::unique_ptr<Handset> handset;
};

// One successful command: its arguments after the address, its exact stdout, the property read
// back through Get, and the signals the daemon must send in that order.
struct ChangeCase {
    const char *name;
    std::vector<std::string> arguments;
    const char *printed;
    const char *property;
    std::string value; // as text, numbers in decimal
    std::vector<std::string> signals;
};

// Failure messages show only the row's name for a parameter, not gtest's byte dump of the struct.
void PrintTo(const ChangeCase &row, std::ostream *out) {
    *out << row.name;
}

class KesactlChange : public Kesactl, public ::testing::WithParamInterface<ChangeCase> {};

// A success exits 0 with one line on stdout and nothing on stderr, and the daemon's signals must
// match the row exactly, with no extras. The property is then read back from the daemon itself.
TEST_P(KesactlChange, SetsThePropertyAndTheDaemonAnnouncesIt) {
    const ChangeCase &row = GetParam();
    const ClientRun run = run_kesactl(*handset, row.arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, row.printed);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(signals_then_nothing(row.signals.size()), row.signals);
    const sim::CallReply value = handset->client().get(row.property);
    // A string property is shown as it is, anything else as its unsigned value in decimal, e.g.
    // frequency 107900 becomes "107900". A Get that gives neither shows "0".
    const std::string shown =
        sim::string_value(value).value_or(std::to_string(sim::uint_value(value).value_or(0)));
    EXPECT_EQ(shown, row.value);
}

// For commands that change a property without switching the transmitter, so no info signal
// follows.
const std::vector<std::string> kChangedOnly = {"signal Changed()"};

// On and Off also emit info with 1 or 0. A frequency with a decimal point is MHz (107.9 → 107900
// kHz) and one without is kHz (88100). Trailing zeros are accepted (99.500 → 99500, printed 99.5).
// After "--", text starting with dashes is the argument, not an option.
INSTANTIATE_TEST_SUITE_P(
    Rows, KesactlChange,
    ::testing::Values(ChangeCase{"On",
                                 {"on"},
                                 "state: enabled\n",
                                 "state",
                                 "enabled",
                                 {"signal Changed()", "signal info(connected, 1, kesa)"}},
                      ChangeCase{"Off",
                                 {"off"},
                                 "state: disabled\n",
                                 "state",
                                 "disabled",
                                 {"signal Changed()", "signal info(connected, 0, kesa)"}},
                      ChangeCase{"FreqInMhz",
                                 {"freq", "107.9"},
                                 "frequency: 107.9 MHz\n",
                                 "frequency",
                                 "107900",
                                 kChangedOnly},
                      ChangeCase{"FreqInKhz",
                                 {"freq", "88100"},
                                 "frequency: 88.1 MHz\n",
                                 "frequency",
                                 "88100",
                                 kChangedOnly},
                      ChangeCase{"FreqWithTrailingZeros",
                                 {"freq", "99.500"},
                                 "frequency: 99.5 MHz\n",
                                 "frequency",
                                 "99500",
                                 kChangedOnly},
                      ChangeCase{"StationName",
                                 {"ps", "KesaFM"},
                                 "RDS name: \"KesaFM\"\n",
                                 "rds_ps",
                                 "KesaFM",
                                 kChangedOnly},
                      ChangeCase{"RadioText",
                                 {"text", "Now playing on kesa"},
                                 "RDS text: \"Now playing on kesa\"\n",
                                 "rds_text",
                                 "Now playing on kesa",
                                 kChangedOnly},
                      ChangeCase{"TextAfterDoubleDash",
                                 {"text", "--", "--- news ---"},
                                 "RDS text: \"--- news ---\"\n",
                                 "rds_text",
                                 "--- news ---",
                                 kChangedOnly}),
    [](const auto &info) { return std::string(info.param.name); });

// prepare may be nullptr; otherwise it runs on the fixture before the property snapshot is taken.
struct RefusalCase {
    const char *name;
    std::function<void(Kesactl &)> prepare;
    std::vector<std::string> arguments;
    const char *message;
};

void PrintTo(const RefusalCase &row, std::ostream *out) {
    *out << row.name;
}

class KesactlRefusal : public Kesactl, public ::testing::WithParamInterface<RefusalCase> {};

// A refusal by the daemon exits 1, prints the daemon's own text after "kesactl: " on stderr, sends
// no signal and leaves state and frequency as they were.
TEST_P(KesactlRefusal, ShowsTheDaemonsTextAndChangesNothing) {
    const RefusalCase &row = GetParam();
    if (row.prepare) {
        row.prepare(*this);
    }
    // Taken after prepare, so only the effect of the kesactl run is compared.
    const std::string state_before = text("state");
    const guint32 frequency_before = number("frequency");
    const ClientRun run = run_kesactl(*handset, row.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("kesactl: ") + row.message + "\n");
    // With zero expected signals, the sentinel Set alone ends the list, proving the daemon emitted
    // nothing for the refused call.
    EXPECT_EQ(signals_then_nothing(0), std::vector<std::string>{});
    EXPECT_EQ(text("state"), state_before);
    EXPECT_EQ(number("frequency"), frequency_before);
}

// 107.95 falls between the band's 0.1 MHz grid points, 87.5 is below its 88.1 MHz bottom, and 65
// characters of radio text are refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, KesactlRefusal,
    ::testing::Values(
        RefusalCase{"HeadphonesIn",
                    [](Kesactl &t) { t.plug_headphones(); },
                    {"on"},
                    "Headphones are connected"},
        RefusalCase{
            "OffTheGrid", nullptr, {"freq", "107.95"}, "Frequency is not currently allowed"},
        RefusalCase{
            "BelowTheBand", nullptr, {"freq", "87.5"}, "Frequency is not currently allowed"},
        RefusalCase{
            "RadioTextTooLong", nullptr, {"text", std::string(65, 't')}, "Invalid RDS text"}),
    [](const auto &info) { return std::string(info.param.name); });

// Two RDS strings and plugged headphones give the status block a refusal reason and a quoted
// string to escape. No arguments must print the same block as "status".
TEST_F(Kesactl, StatusShowsEveryPropertyInOneBlock) {
    ASSERT_TRUE(handset->client().set("rds_ps", g_variant_new_string("KesaFM")).ok());
    ASSERT_TRUE(handset->client().set("rds_text", g_variant_new_string("He said \"hi\"")).ok());
    plug_headphones();
    const ClientRun plain = run_kesactl(*handset, {});
    const ClientRun status = run_kesactl(*handset, {"status"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    // 95.0 MHz is kStoredFrequency. The band and step come from the daemon's freq_min, freq_max
    // and freq_step, which the JSON below shows in kHz.
    EXPECT_EQ(plain.out, "state:      disabled\n"
                         "startable:  no: Headphones are connected\n"
                         "frequency:  95.0 MHz (band 88.1-107.9 MHz, step 0.1 MHz)\n"
                         "RDS name:   \"KesaFM\"\n"
                         "RDS text:   \"He said \\\"hi\\\"\"\n"
                         "interface:  version 1\n");
    EXPECT_EQ(status.out, plain.out);
    const ClientRun json = run_kesactl(*handset, {"status", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "{\"version\":1,\"state\":\"disabled\","
                        "\"startable\":\"Headphones are connected\",\"frequency\":95000,"
                        "\"freq_min\":88100,\"freq_max\":107900,\"freq_step\":100,"
                        "\"rds_ps\":\"KesaFM\",\"rds_text\":\"He said \\\"hi\\\"\"}\n");
}

/* Seen by the monitor, as the calls of the refusals below would be, and sent so that the bus
 * may start the service for them. */
TEST_F(Kesactl, ItsCallsReachTheBusAndMayStartTheService) {
    // Created before the run, so the monitor is already watching when kesactl calls.
    // describe_call's flag suffixes are absent from the expected "Set state", so the call carries
    // neither the no-auto-start nor the interactive flag.
    client_test::ServiceCallMonitor monitor(handset->system_bus().address());
    const ClientRun run = run_kesactl(*handset, {"on"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The monitor gets the copy from the bus asynchronously, possibly after kesactl has exited, so
    // the test waits for it.
    ASSERT_TRUE(sim::wait_until([&] { return !monitor.calls().empty(); }, 10s));
    EXPECT_EQ(monitor.calls(), std::vector<std::string>{"Set state"});
}

// A command line that kesactl itself must reject, and the one-line message expected after
// "kesactl: ".
struct UsageCase {
    const char *name;
    std::vector<std::string> arguments;
    const char *message;
};

void PrintTo(const UsageCase &row, std::ostream *out) {
    *out << row.name;
}

class KesactlUsage : public Kesactl, public ::testing::WithParamInterface<UsageCase> {};

/* The monitor sees every call to the service: once it has seen a Get sent after kesactl ended,
 * it would have seen any call kesactl made before. */
TEST_P(KesactlUsage, IsRefusedInOneLineWithoutACall) {
    const UsageCase &row = GetParam();
    client_test::ServiceCallMonitor monitor(handset->system_bus().address());
    const ClientRun run = run_kesactl(*handset, row.arguments);
    // Usage errors exit 2, apart from daemon refusals (1) and an unreachable bus (3).
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("kesactl: ") + row.message + "\n");
    // Sent by the test's own client, not by kesactl.
    ASSERT_TRUE(handset->client().get("version").ok());
    ASSERT_TRUE(sim::wait_until([&] { return !monitor.calls().empty(); }, 10s));
    // Any line before "Get version" would be a call made by kesactl.
    EXPECT_EQ(monitor.calls(), std::vector<std::string>{"Get version"});
}

// The parser refuses letters, a sign, an exponent and the empty string. It refuses a fourth
// decimal (107.9001 is finer than 1 kHz) and 4294967296, which is 2^32 and does not fit in 32
// bits.
INSTANTIATE_TEST_SUITE_P(
    Rows, KesactlUsage,
    ::testing::Values(
        UsageCase{
            "Letters",
            {"freq", "abc"},
            "\"abc\" is not a frequency: give MHz with a decimal point (107.9) or kHz (107900)"},
        UsageCase{
            "Negative",
            {"freq", "-1"},
            "\"-1\" is not a frequency: give MHz with a decimal point (107.9) or kHz (107900)"},
        UsageCase{
            "Exponent",
            {"freq", "1e9"},
            "\"1e9\" is not a frequency: give MHz with a decimal point (107.9) or kHz (107900)"},
        UsageCase{"Empty",
                  {"freq", ""},
                  "\"\" is not a frequency: give MHz with a decimal point (107.9) or kHz (107900)"},
        UsageCase{"FinerThanAKilohertz",
                  {"freq", "107.9001"},
                  "\"107.9001\" is not a frequency: give MHz with a decimal point (107.9) or kHz "
                  "(107900)"},
        UsageCase{"BeyondThirtyTwoBits",
                  {"freq", "4294967296"},
                  "\"4294967296\" is not a frequency: give MHz with a decimal point (107.9) or kHz "
                  "(107900)"},
        UsageCase{"MissingArgument", {"ps"}, "ps needs an RDS station name"},
        UsageCase{"ExtraArgument", {"off", "now"}, "off takes no argument, not \"now\""},
        UsageCase{
            "UnknownCommand", {"volume", "3"}, "unknown command \"volume\" (see kesactl --help)"},
        UsageCase{
            "UnknownOption", {"--force", "on"}, "unknown option --force (see kesactl --help)"}),
    [](const auto &info) { return std::string(info.param.name); });

// The first run shows how a bus that is present but has no service is reported, with the bus's own
// reason. The second shows a bus address with nothing behind it.
TEST(KesactlReach, AnUnreachableServiceIsReportedWithTheBussReason) {
    Handset handset; /* the daemon is not started and the bus cannot start it */
    const ClientRun absent = run_kesactl(handset, {"status"});
    EXPECT_EQ(absent.status, 3);
    EXPECT_EQ(absent.out, "");
    EXPECT_EQ(absent.err, "kesactl: cannot reach com.kavri.KESa on the bus at " +
                              handset.system_bus().address() +
                              ": The name com.kavri.KESa was not provided by any .service files\n");
    // run_kesactl_plain is used because run_kesactl would add the handset's real bus address.
    const std::string nowhere = "unix:path=" + (handset.folder() / "no-bus").string();
    const ClientRun no_bus =
        client_test::run_kesactl_plain({"--address", nowhere, "on"}, handset.folder());
    EXPECT_EQ(no_bus.status, 3);
    // rfind with position 0 is a starts-with check; the text after the prefix is the connection
    // library's and is not compared.
    EXPECT_EQ(no_bus.err.rfind("kesactl: cannot connect to the bus at " + nowhere + ": ", 0), 0u)
        << no_bus.err;
    // The whole error must fit on one line.
    EXPECT_EQ(std::count(no_bus.err.begin(), no_bus.err.end(), '\n'), 1);
}

// With activatable set, the daemon is not running until a call is sent. It must be absent before
// the run, running after it, and holding the new frequency (100.0 MHz → 100000 kHz).
TEST(KesactlReach, TheBusStartsTheServiceForACall) {
    sim::HandsetOptions options = stored_frequency_options();
    options.activatable = true;
    Handset handset(options);
    ASSERT_FALSE(handset.daemon_pid().has_value());
    const ClientRun run = run_kesactl(handset, {"freq", "100.0"});
    EXPECT_EQ(run.status, 0) << run.err << handset.daemon_stderr();
    EXPECT_TRUE(handset.daemon_pid().has_value());
    EXPECT_EQ(sim::uint_value(handset.client().get("frequency")), 100000u);
}

// The three spellings need no bus, so kesactl runs plain, with only a folder for its logs. Each
// command must start a line indented two spaces and be followed by a space.
TEST(KesactlHelp, ListsCommandsAndOptions) {
    sim::TempDir logs;
    for (const char *word : {"--help", "help", "-h"}) {
        const ClientRun run = client_test::run_kesactl_plain({word}, logs.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("Usage: kesactl [--system | --address ADDRESS]", 0), 0u) << run.out;
        for (const char *command : {"status", "on", "off", "freq", "ps", "text", "monitor"}) {
            EXPECT_NE(run.out.find("\n  " + std::string(command) + " "), std::string::npos)
                << command;
        }
    }
}

} // namespace
