#include "e2e_support.h"

#include <tuple>
#include <vector>

namespace {

using namespace e2e;
using sim::Handset;

GVariant *int16_array(const GVariantType *type, std::size_t length) {
    static const std::vector<gint16> numbers(200000, 0x5a5a);
    return g_variant_new_fixed_array(type, numbers.data(), std::min(length, numbers.size()),
                                     sizeof(gint16));
}

/* A value that no property takes, made afresh for each call. */
struct ContainerValue {
    const char *name;
    GVariant *(*make)();
};

const ContainerValue kContainerValues[] = {
    {"strings", [] { return g_variant_new_parsed("['enabled', 'Radio']"); }},
    {"bytes", [] { return g_variant_new_parsed("b'Radio'"); }},
    {"int16s", [] { return int16_array(G_VARIANT_TYPE_INT16, 3); }},
    {"dict", [] { return g_variant_new_parsed("{'state': <'enabled'>}"); }},
    {"struct", [] { return g_variant_new_parsed("(@u 99000, 'enabled')"); }},
    {"variant_of_an_array",
     [] { return g_variant_new_variant(g_variant_new_parsed("[@u 99000]")); }},
};

/* A property name, with the refusal of a value of another type that the binding hands over
 * (a boolean: neither the number nor the text any property takes). */
struct PropertyRow {
    const char *name;
    const char *refusal;
};

const PropertyRow kPropertyRows[] = {
    {"frequency", "Frequency is not currently allowed"},
    {"state", "Unknown state"},
    {"rds_ps", "Invalid RDS station name"},
    {"rds_text", "Invalid RDS text"},
    {"version", "Property is read only"},
    {"volume", "Property does not exist"},
};

class ContainerSets : public ::testing::TestWithParam<std::tuple<PropertyRow, ContainerValue>> {};

/* The binding never reads the container (it would leak it, and crash on a large array of 16-bit
 * integers); the reply is still the one the property gives any value of another type, down to
 * the error name, and nothing changes. */
TEST_P(ContainerSets, GetThePropertysOwnRefusal) {
    const auto &[property, value] = GetParam();
    Handset handset;
    ASSERT_SERVING(handset);
    sim::CallReply other_type = handset.client().set(property.name, g_variant_new_boolean(TRUE));
    ASSERT_EQ(other_type.error, property.refusal);

    sim::CallReply reply = handset.client().set(property.name, value.make());
    EXPECT_EQ(reply.error, property.refusal);
    EXPECT_EQ(reply.error_name, other_type.error_name);
    EXPECT_EQ(get_string(handset, "state"), "disabled");
    EXPECT_EQ(get_uint(handset, "frequency"), 88100u);
    EXPECT_EQ(get_string(handset, "rds_ps"), "Kavri   ");
    EXPECT_EQ(get_string(handset, "rds_text"), " ");
}

INSTANTIATE_TEST_SUITE_P(Properties, ContainerSets,
                         ::testing::Combine(::testing::ValuesIn(kPropertyRows),
                                            ::testing::ValuesIn(kContainerValues)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

/* Where the band allows 0 kHz, a container for "frequency" reads as 0 and is taken. */
TEST(ArgumentScreen, AContainerFrequencyReadsAsZeroAndIsTakenWhereTheBandAllowsIt) {
    sim::HandsetOptions options;
    options.region = std::vector<std::uint8_t>{0};
    Handset handset(options);
    ASSERT_SERVING(handset);
    handset.client().clear();
    handset.client().set_async_recorded("frequency", g_variant_new_parsed("[@u 99000]"));
    handset.client().wait_for_events(2, 10s);
    EXPECT_EQ(described(handset.client().events()),
              described({reply_ok("frequency"), signal("Changed")}));
    EXPECT_EQ(get_uint(handset, "frequency"), 0u);
}

// A Set of "frequency" whose value holds a large array of 16-bit integers somewhere inside.
struct Int16Case {
    const char *name;
    GVariant *(*value)();
};

void PrintTo(const Int16Case &c, std::ostream *out) {
    *out << c.name;
}

class Int16Arrays : public ::testing::TestWithParam<Int16Case> {};

TEST_P(Int16Arrays, AreRefusedBeforeTheBindingReadsThemAndTheDaemonServesOn) {
    Handset handset;
    ASSERT_SERVING(handset);
    sim::CallReply reply = handset.client().set("frequency", GetParam().value());
    EXPECT_EQ(reply.error, "Frequency is not currently allowed");
    EXPECT_NE(reply.error_name.find(".Code16"), std::string::npos) << reply.error_name;
    EXPECT_EQ(get_uint(handset, "frequency"), 88100u);
    EXPECT_EQ(set_uint(handset, "frequency", 99000), "ok");
    EXPECT_TRUE(handset.daemon_process()->running());
}

INSTANTIATE_TEST_SUITE_P(
    Values, Int16Arrays,
    ::testing::Values(Int16Case{"signed", [] { return int16_array(G_VARIANT_TYPE_INT16, 200000); }},
                      Int16Case{"unsigned",
                                [] { return int16_array(G_VARIANT_TYPE_UINT16, 200000); }},
                      Int16Case{"inside_a_struct_in_a_variant",
                                [] {
                                    GVariant *inner[] = {g_variant_new_uint32(1),
                                                         int16_array(G_VARIANT_TYPE_INT16, 200000)};
                                    return g_variant_new_variant(g_variant_new_tuple(inner, 2));
                                }}),
    [](const auto &info) { return std::string(info.param.name); });

/* Property calls of another shape than the table's never reach the binding either. */
TEST(ArgumentScreen, MisshapenPropertyCallsAreRefusedWithInvalidArgs) {
    Handset handset;
    ASSERT_SERVING(handset);
    const sim::CallTarget set = {KESA_SERVICE_NAME, KESA_OBJECT_PATH, KESA_PROPERTIES_INTERFACE,
                                 "Set"};
    const sim::CallTarget get = {KESA_SERVICE_NAME, KESA_OBJECT_PATH, KESA_PROPERTIES_INTERFACE,
                                 "Get"};
    GDBusConnection *bus = handset.client().connection();
    sim::CallReply int16s =
        sim::call_and_wait(bus, set,
                           g_variant_new("(ss@an)", KESA_DEVICE_INTERFACE, "frequency",
                                         int16_array(G_VARIANT_TYPE_INT16, 200000)));
    EXPECT_EQ(int16s.error_name, "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(int16s.error, "Arrays of 16-bit integers are not accepted");
    sim::CallReply extra = sim::call_and_wait(
        bus, get, g_variant_new("(ssas)", KESA_DEVICE_INTERFACE, "state", nullptr));
    EXPECT_EQ(extra.error_name, "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(extra.error, "Wrong arguments for a property method");
    EXPECT_EQ(set_string(handset, "rds_text", "still served"), "ok");
}

} // namespace
