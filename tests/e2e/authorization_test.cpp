// Who may change the transmitter: in the mainline profile every Set of a writable property
// waits for polkit's answer about its caller (here python-dbusmock's polkitd template), while
// the daemon goes on serving; on the handset polkit is never asked.
#include <filesystem>
#include <fstream>
#include <regex>

#include "base/bus_call.h"
#include "base/fake_polkit.h"
#include "e2e_support.h"

namespace {

using namespace e2e;
using sim::Handset;

constexpr const char *kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";
constexpr const char *kNotAuthorized = "Not authorized to change the FM transmitter";

// The action id of the shipped polkit action file, which the daemon must ask about.
std::string shipped_action_id() {
    std::ifstream file(std::filesystem::path(KESA_SOURCE_DIR) / "data" / "com.kavri.KESa.policy");
    std::string text(std::istreambuf_iterator<char>(file), {});
    std::smatch found;
    if (!std::regex_search(text, found, std::regex("<action id=\"([^\"]+)\""))) {
        return "(no action in the file)";
    }
    return found[1];
}

// One CheckAuthorization that reached polkit.
struct Check {
    std::string subject_kind;
    std::string bus_name;
    std::string action_id;
    guint32 flags = 0;
};

Check read_check(GVariantIter *arguments) {
    Check check;
    std::vector<kesa::VariantOwner> values;
    while (GVariant *value = g_variant_iter_next_value(arguments)) {
        values.emplace_back(g_variant_get_variant(value));
        g_variant_unref(value);
    }
    if (values.size() < 4) {
        return check;
    }
    const gchar *kind = nullptr;
    GVariant *details = nullptr;
    g_variant_get(values[0].get(), "(&s@a{sv})", &kind, &details);
    check.subject_kind = kind;
    const gchar *name = nullptr;
    if (g_variant_lookup(details, "name", "&s", &name)) {
        check.bus_name = name;
    }
    g_variant_unref(details);
    check.action_id = g_variant_get_string(values[1].get(), nullptr);
    check.flags = g_variant_get_uint32(values[3].get());
    return check;
}

// Every CheckAuthorization that polkit's stand-in received so far, in order, from the call log
// that python-dbusmock keeps on its mock interface.
std::vector<Check> polkit_checks(Handset &handset) {
    sim::CallReply reply =
        sim::call_and_wait(handset.client().connection(),
                           {sim::FakePolkit::kBusName, sim::FakePolkit::kPath,
                            "org.freedesktop.DBus.Mock", "GetMethodCalls"},
                           g_variant_new("(s)", "CheckAuthorization"), G_VARIANT_TYPE("(a(tav))"));
    std::vector<Check> checks;
    if (!reply.ok()) {
        ADD_FAILURE() << "polkit's call log: " << reply.error;
        return checks;
    }
    GVariantIter *calls = nullptr;
    g_variant_get(reply.value.get(), "(a(tav))", &calls);
    guint64 time = 0;
    GVariantIter *arguments = nullptr;
    while (g_variant_iter_loop(calls, "(tav)", &time, &arguments)) {
        checks.push_back(read_check(arguments));
    }
    g_variant_iter_free(calls);
    return checks;
}

sim::HandsetOptions mainline(bool polkit = true) {
    sim::HandsetOptions options;
    options.profile = sim::Profile::mainline;
    options.polkit = polkit;
    return options;
}

std::string unique_name(GDBusConnection *connection) {
    return g_dbus_connection_get_unique_name(connection);
}

// A client of its own on the handset's system bus.
kesa::ObjectOwner<GDBusConnection> new_client(Handset &handset) {
    kesa::ErrorSlot error;
    GDBusConnection *connection = g_dbus_connection_new_for_address_sync(
        handset.system_bus().address().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, error.out());
    if (connection != nullptr) {
        g_dbus_connection_set_exit_on_close(connection, FALSE);
    }
    return kesa::ObjectOwner<GDBusConnection>(connection);
}

// A Set sent on connection with the given message flags; its reply (or error) lands in the
// returned slot when the main context runs.
struct PendingSet {
    bool answered = false;
    std::string error_name; // empty: success
    std::string error;
};

void on_set_reply(GObject *source, GAsyncResult *result, gpointer data) {
    auto *pending = static_cast<PendingSet *>(data);
    kesa::ErrorSlot error;
    kesa::ObjectOwner<GDBusMessage> reply(g_dbus_connection_send_message_with_reply_finish(
        G_DBUS_CONNECTION(source), result, error.out()));
    pending->answered = true;
    if (!reply) {
        pending->error_name = "local";
        pending->error = error->message;
    } else if (g_dbus_message_get_message_type(reply.get()) == G_DBUS_MESSAGE_TYPE_ERROR) {
        pending->error_name = g_dbus_message_get_error_name(reply.get());
        GVariant *body = g_dbus_message_get_body(reply.get());
        if (body != nullptr && g_variant_n_children(body) > 0) {
            kesa::VariantOwner text(g_variant_get_child_value(body, 0));
            pending->error = g_variant_get_string(text.get(), nullptr);
        }
    }
}

void send_set(GDBusConnection *connection, const char *property, GVariant *value,
              PendingSet &pending, bool interactive = false) {
    kesa::ObjectOwner<GDBusMessage> message(g_dbus_message_new_method_call(
        KESA_SERVICE_NAME, KESA_OBJECT_PATH, "org.freedesktop.DBus.Properties", "Set"));
    g_dbus_message_set_body(message.get(),
                            g_variant_new("(ssv)", KESA_DEVICE_INTERFACE, property, value));
    if (interactive) {
        g_dbus_message_set_flags(message.get(),
                                 G_DBUS_MESSAGE_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION);
    }
    g_dbus_connection_send_message_with_reply(connection, message.get(),
                                              G_DBUS_SEND_MESSAGE_FLAGS_NONE, 20000, nullptr,
                                              nullptr, on_set_reply, &pending);
}

// The real kesad in the mainline profile, with polkit stood in (allowing the action unless a
// test says otherwise).
class Authorization : public ::testing::Test {
  protected:
    Authorization() : handset_(mainline()) {}

    void SetUp() override { ASSERT_SERVING(handset_); }

    sim::FakePolkit &polkit() { return handset_.polkit(); }
    std::vector<Check> checks() { return polkit_checks(handset_); }

    std::string state_file() {
        std::ifstream file(handset_.folder() / "state" / "state");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::string client_name() { return unique_name(handset_.client().connection()); }

    Handset handset_;
};

TEST_F(Authorization, AnAllowedCallerChangesEveryWritablePropertyAndGetsAreNeverChecked) {
    EXPECT_EQ(set_uint(handset_, "frequency", 101300), "ok");
    EXPECT_EQ(set_string(handset_, "state", "enabled"), "ok");
    EXPECT_EQ(set_string(handset_, "rds_ps", "Checked"), "ok");
    EXPECT_EQ(set_string(handset_, "rds_text", "Allowed by polkit"), "ok");
    EXPECT_EQ(get_uint(handset_, "frequency"), 101300u);
    EXPECT_EQ(get_string(handset_, "state"), "enabled");
    EXPECT_EQ(get_string(handset_, "rds_ps"), "Checked");
    EXPECT_EQ(get_string(handset_, "rds_text"), "Allowed by polkit");
    /* Sets that change nothing whatever the caller may do are answered without polkit. */
    EXPECT_EQ(set_uint(handset_, "version", 2), "Property is read only");
    EXPECT_EQ(set_uint(handset_, "freq_min", 2), "Property does not exist");

    std::vector<Check> seen = checks();
    ASSERT_EQ(seen.size(), 4u) << "one check for each Set of a writable property, none for Gets";
    for (const Check &check : seen) {
        EXPECT_EQ(check.subject_kind, "system-bus-name");
        EXPECT_EQ(check.bus_name, client_name());
        EXPECT_EQ(check.action_id, shipped_action_id());
        EXPECT_EQ(check.flags, 0u) << "no interaction without the message's flag";
    }
}

struct DeniedRow {
    const char *name;
    const char *property;
    GVariant *(*value)();
};

class DeniedSet : public Authorization, public ::testing::WithParamInterface<DeniedRow> {};

// Refused with AccessDenied; nothing changes, nothing is stored, nothing is signalled: the
// next allowed Set's reply and signal are the first events the refused one is followed by.
TEST_P(DeniedSet, IsRefusedAndChangesNothing) {
    const DeniedRow &row = GetParam();
    ASSERT_EQ(set_string(handset_, "rds_text", "before"), "ok");
    ASSERT_TRUE(sim::wait_until([&] { return !state_file().empty(); }, 5s));
    const std::string stored = state_file();
    const std::vector<std::string> before = {
        *get_string(handset_, "state"), std::to_string(*get_uint(handset_, "frequency")),
        *get_string(handset_, "rds_ps"), *get_string(handset_, "rds_text")};
    ASSERT_TRUE(polkit().allow(false));
    handset_.client().clear();

    sim::CallReply refused = handset_.client().set(row.property, row.value());
    EXPECT_EQ(refused.error_name, kAccessDenied);
    EXPECT_EQ(refused.error, kNotAuthorized);

    ASSERT_TRUE(polkit().allow(true));
    handset_.client().set_async_recorded("rds_ps", g_variant_new_string("after"));
    ASSERT_TRUE(handset_.client().wait_for_events(2, 5s));
    EXPECT_EQ(described(handset_.client().events()),
              described({reply_ok("rds_ps"), signal("Changed")}));
    EXPECT_EQ(before[0], *get_string(handset_, "state"));
    EXPECT_EQ(before[1], std::to_string(*get_uint(handset_, "frequency")));
    EXPECT_EQ(before[3], *get_string(handset_, "rds_text"));
    EXPECT_EQ(state_file(), stored);
}

const DeniedRow kDeniedRows[] = {
    {"frequency", "frequency", [] { return g_variant_new_uint32(101300); }},
    {"state", "state", [] { return g_variant_new_string("enabled"); }},
    {"rds_ps", "rds_ps", [] { return g_variant_new_string("Denied"); }},
    {"rds_text", "rds_text", [] { return g_variant_new_string("Denied"); }},
    /* A value no property takes is refused for want of authorization first. */
    {"container_value", "rds_text", [] { return g_variant_new_parsed("[1, 2]"); }},
};

INSTANTIATE_TEST_SUITE_P(Authorization, DeniedSet, ::testing::ValuesIn(kDeniedRows), kRowName);

// The message's ALLOW_INTERACTIVE_AUTHORIZATION flag, and only it, lets polkit ask the user.
TEST_F(Authorization, InteractionOnlyWhenTheCallAllowsIt) {
    auto client = new_client(handset_);
    ASSERT_TRUE(client);
    PendingSet plain;
    PendingSet interactive;
    send_set(client.get(), "rds_text", g_variant_new_string("plain"), plain);
    ASSERT_TRUE(sim::wait_until([&] { return plain.answered; }, 10s));
    send_set(client.get(), "rds_text", g_variant_new_string("interactive"), interactive, true);
    ASSERT_TRUE(sim::wait_until([&] { return interactive.answered; }, 10s));
    EXPECT_EQ(plain.error_name, "");
    EXPECT_EQ(interactive.error_name, "");

    std::vector<Check> seen = checks();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].flags, 0u);
    EXPECT_EQ(seen[1].flags, 1u) << "AllowUserInteraction";
    EXPECT_EQ(seen[1].bus_name, unique_name(client.get()));
}

// While polkit holds its answers, every waiting caller's check has reached it (none waits for
// another's answer) and the daemon answers other calls; then each Set gets its own answer.
TEST_F(Authorization, ManyCallersWaitTogetherWhileTheDaemonServes) {
    ASSERT_TRUE(polkit().hang(true));
    constexpr int kCallers = 6;
    std::vector<kesa::ObjectOwner<GDBusConnection>> clients;
    std::vector<PendingSet> sets(kCallers);
    for (int i = 0; i < kCallers; ++i) {
        clients.push_back(new_client(handset_));
        ASSERT_TRUE(clients.back());
        send_set(clients.back().get(), "rds_text",
                 g_variant_new_string(("caller " + std::to_string(i)).c_str()), sets[i]);
    }
    ASSERT_TRUE(sim::wait_until([&] { return checks().size() == kCallers; }, 10s))
        << checks().size() << " checks reached polkit";
    EXPECT_EQ(get_string(handset_, "rds_text"), " ") << "Gets are answered meanwhile";
    for (const PendingSet &set : sets) {
        EXPECT_FALSE(set.answered);
    }

    ASSERT_TRUE(polkit().hang(false));
    ASSERT_TRUE(polkit().release_hanging_calls());
    ASSERT_TRUE(sim::wait_until(
        [&] {
            return std::all_of(sets.begin(), sets.end(),
                               [](const PendingSet &set) { return set.answered; });
        },
        10s));
    for (const PendingSet &set : sets) {
        EXPECT_EQ(set.error_name, "") << set.error;
    }
    EXPECT_EQ(get_string(handset_, "rds_text"), "caller " + std::to_string(kCallers - 1));
}

// While a Set waits for polkit, the daemon follows the platform and runs its timers: headphones
// suspend the transmitter, their removal resumes it, the automatic switch-off after 50 s
// without audio comes; none of these switches is a client's call, and none is checked. The
// waiting Set is answered afterwards.
TEST(AuthorizationWhileWaiting, PlatformEventsAndTimersGoOnUnchecked) {
    sim::HandsetOptions options = mainline();
    options.time_speedup = "+0 x20"; /* 50 s of daemon time pass in 2.5 s */
    Handset handset(options);
    sim::FakePolkit &polkit = handset.polkit();
    ASSERT_SERVING(handset);
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    ASSERT_TRUE(polkit.hang(true));
    auto waiting = new_client(handset);
    ASSERT_TRUE(waiting);
    PendingSet set;
    send_set(waiting.get(), "rds_text", g_variant_new_string("waited"), set);
    ASSERT_TRUE(sim::wait_until([&] { return polkit_checks(handset).size() == 2; }, 10s));

    handset.hands().headphones(true);
    ASSERT_TRUE(sim::wait_until([&] { return get_string(handset, "state") == "disabled"; }, 10s))
        << "suspended while the Set waited";
    handset.hands().headphones(false);
    ASSERT_TRUE(sim::wait_until([&] { return get_string(handset, "state") == "enabled"; }, 10s))
        << "resumed while the Set waited";
    ASSERT_TRUE(sim::wait_until([&] { return get_string(handset, "state") == "disabled"; }, 10s))
        << "the automatic switch-off came while the Set waited";
    EXPECT_FALSE(set.answered);
    EXPECT_EQ(polkit_checks(handset).size(), 2u)
        << "the daemon's own switches asked polkit nothing";

    ASSERT_TRUE(polkit.hang(false));
    ASSERT_TRUE(polkit.release_hanging_calls());
    ASSERT_TRUE(sim::wait_until([&] { return set.answered; }, 10s));
    EXPECT_EQ(set.error_name, "") << set.error;
    EXPECT_EQ(get_string(handset, "rds_text"), "waited");
}

// A caller that leaves while its check waits: the answer that comes afterwards changes
// nothing, and the daemon serves on.
TEST_F(Authorization, ACallerThatLeavesBeforeTheAnswerChangesNothing) {
    ASSERT_TRUE(polkit().hang(true));
    auto leaving = new_client(handset_);
    ASSERT_TRUE(leaving);
    const std::string leaving_name = unique_name(leaving.get());
    PendingSet set;
    send_set(leaving.get(), "state", g_variant_new_string("enabled"), set);
    ASSERT_TRUE(sim::wait_until([&] { return checks().size() == 1; }, 10s));
    g_dbus_connection_close_sync(leaving.get(), nullptr, nullptr);
    leaving.reset();
    /* The bus told the daemon of the departure before it answers that the name is gone, and
     * before it routes the next call to the daemon. */
    ASSERT_TRUE(sim::wait_until(
        [&] { return !sim::name_owner_pid(handset_.client().connection(), leaving_name); }, 5s));
    EXPECT_EQ(get_string(handset_, "state"), "disabled");

    ASSERT_TRUE(polkit().hang(false));
    ASSERT_TRUE(polkit().release_hanging_calls());
    EXPECT_EQ(set_uint(handset_, "frequency", 99900), "ok") << "the daemon serves on";
    EXPECT_EQ(get_string(handset_, "state"), "disabled") << "the leaver's Set was dropped";
    EXPECT_EQ(get_uint(handset_, "frequency"), 99900u);
    EXPECT_EQ(checks().size(), 2u);
}

// Without polkit every Set is refused, with one line saying why; Gets are answered.
TEST(AuthorizationWithoutPolkit, EverySetIsRefusedWithOneLine) {
    Handset handset(mainline(false));
    ASSERT_SERVING(handset);
    const std::string before = handset.daemon_stderr();
    sim::CallReply refused = handset.client().set("state", g_variant_new_string("enabled"));
    EXPECT_EQ(refused.error_name, kAccessDenied);
    EXPECT_EQ(refused.error, kNotAuthorized);
    EXPECT_EQ(get_string(handset, "state"), "disabled");
    /* Other lines (services of the profile that are missing) may come in between. */
    const std::string line =
        "kesad: ERROR: Unable to check the caller's authorization with polkit, the change is "
        "refused (The name org.freedesktop.PolicyKit1 was not provided by any .service files)\n";
    const std::string added = handset.daemon_stderr().substr(before.size());
    EXPECT_NE(added.find(line), std::string::npos) << added;
    EXPECT_EQ(added.find("polkit", added.find(line) + line.size()), std::string::npos) << added;
    EXPECT_EQ(before.find("polkit"), std::string::npos) << before;
}

#if KESA_WITH_HANDSET
// The handset's daemon never asks polkit, even one that would refuse everything.
TEST(AuthorizationOnTheHandset, PolkitIsNeverAsked) {
    Handset handset;
    sim::FakePolkit polkit(handset.system_bus().address());
    ASSERT_TRUE(polkit.start());
    ASSERT_TRUE(polkit.allow(false));
    ASSERT_SERVING(handset);
    EXPECT_EQ(set_uint(handset, "frequency", 101300), "ok");
    EXPECT_EQ(set_string(handset, "state", "enabled"), "ok");
    EXPECT_EQ(set_string(handset, "rds_ps", "Handset"), "ok");
    EXPECT_EQ(set_string(handset, "rds_text", "No polkit here"), "ok");
    EXPECT_TRUE(polkit_checks(handset).empty());
}
#endif

} // namespace
