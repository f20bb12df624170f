/*
 * Drives a python-dbusmock polkit authority on the handset's system bus. allow, hang and
 * release_hanging_calls each call one of the mock's control methods, and checks() reads back the
 * recorded CheckAuthorization calls, decoding each into a Check. with_polkit_name supplies the bus
 * policy that lets root own and send to polkit's name.
 */
#include "polkit_stand_in.h"

namespace e2e {

namespace {

// Each recorded argument comes boxed in a variant, unboxed here and owned by VariantOwner; fewer
// than four arguments give an empty Check. Index 0 is the subject, 1 the action id and 3 the
// flags; index 2 is skipped.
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
    // "&s" borrows from values[0], which outlives the copy into check; "@a{sv}" returns a new
    // reference, released below.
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

} // namespace

PolkitStandIn::PolkitStandIn(const std::string &bus_address)
    : mock_(bus_address, "polkitd", "org.freedesktop.PolicyKit1",
            "/org/freedesktop/PolicyKit1/Authority") {}

bool PolkitStandIn::start() {
    return mock_.start();
}

bool PolkitStandIn::allow(bool allowed) {
    GVariantBuilder actions;
    // allow(false) sends an empty list, so no action is granted; allow(true) grants only the
    // control action.
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    if (allowed) {
        g_variant_builder_add(&actions, "s", "com.kavri.KESa.control");
    }
    return mock_.call("SetAllowed", g_variant_new("(as)", &actions)).ok();
}

bool PolkitStandIn::hang(bool hanging) {
    return mock_.call("SimulateHang", g_variant_new("(b)", hanging)).ok();
}

bool PolkitStandIn::release_hanging_calls() {
    return mock_.call("ReleaseHangingCalls", nullptr).ok();
}

std::vector<Check> PolkitStandIn::checks() {
    sim::CallReply reply = mock_.call("GetMethodCalls", g_variant_new("(s)", "CheckAuthorization"));
    std::vector<Check> checks;
    if (!reply.ok()) {
        return checks;
    }
    GVariantIter *calls = nullptr;
    g_variant_get(reply.value.get(), "(a(tav))", &calls);
    guint64 time = 0;
    GVariantIter *arguments = nullptr;
    // g_variant_iter_loop frees the previous step's arguments iterator, so read_check must not
    // keep it; the time is read and ignored.
    while (g_variant_iter_loop(calls, "(tav)", &time, &arguments)) {
        checks.push_back(read_check(arguments));
    }
    g_variant_iter_free(calls);
    return checks;
}

sim::HandsetOptions with_polkit_name() {
    sim::HandsetOptions options;
    // Only root gets these rights: owning polkit's name and sending to it.
    options.system_bus_config = "<policy user=\"root\">\n"
                                "  <allow own=\"org.freedesktop.PolicyKit1\"/>\n"
                                "  <allow send_destination=\"org.freedesktop.PolicyKit1\"/>\n"
                                "</policy>";
    return options;
}

} // namespace e2e
