#include "e2e_support.h"

#include <vector>

namespace {

using namespace e2e;
using sim::Handset;

// A Set of "frequency" whose value holds a large array of 16-bit integers somewhere inside.
struct Int16Case {
    const char *name;
    GVariant *(*value)();
};

GVariant *int16_array(const GVariantType *type) {
    static const std::vector<gint16> numbers(200000, 0x5a5a);
    return g_variant_new_fixed_array(type, numbers.data(), numbers.size(), sizeof(gint16));
}

void PrintTo(const Int16Case &c, std::ostream *out) {
    *out << c.name;
}

class Int16Arrays : public ::testing::TestWithParam<Int16Case> {};

TEST_P(Int16Arrays, AreRefusedBeforeTheBindingReadsThemAndTheDaemonServesOn) {
    Handset handset;
    ASSERT_SERVING(handset);
    sim::CallReply reply = handset.client().set("frequency", GetParam().value());
    EXPECT_EQ(reply.error_name, "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(reply.error, "Arrays of 16-bit integers are not accepted");
    EXPECT_EQ(get_uint(handset, "frequency"), 88100u);
    EXPECT_EQ(set_uint(handset, "frequency", 99000), "ok");
    EXPECT_TRUE(handset.daemon_process()->running());
}

INSTANTIATE_TEST_SUITE_P(
    Values, Int16Arrays,
    ::testing::Values(
        Int16Case{"signed", [] { return int16_array(G_VARIANT_TYPE_INT16); }},
        Int16Case{"unsigned", [] { return int16_array(G_VARIANT_TYPE_UINT16); }},
        Int16Case{
            "inside_a_struct_in_a_variant",
            [] {
                GVariant *inner[] = {g_variant_new_uint32(1), int16_array(G_VARIANT_TYPE_INT16)};
                return g_variant_new_variant(g_variant_new_tuple(inner, 2));
            }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST(ArgumentScreen, ContainersAndMisshapenPropertyCallsAreRefusedBeforeTheBindingReadsThem) {
    sim::Handset handset;
    ASSERT_SERVING(handset);
    sim::CallReply container = handset.client().set("rds_text", g_variant_new_parsed("['a', 'b']"));
    EXPECT_EQ(container.error_name, "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(container.error, "Only numbers and texts are accepted as values");
    EXPECT_EQ(e2e::set_string(handset, "rds_text", "still served"), "ok");
}

} // namespace
