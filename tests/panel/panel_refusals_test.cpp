// A change the service refuses is told in a toast with the service's own words, and every
// value the window shows goes back to what the service holds.
#include "e2e_support.h"
#include "panel_fixture.h"

namespace {

using namespace paneltest;
using e2e::get_string;
using e2e::get_uint;

constexpr const char *kNotAuthorized = "Not authorized to change the FM transmitter";

struct RefusalRow {
    const char *name;
    bool polkit_refuses;
    std::function<void(PanelTest &)> change;
    std::string toast;
};

void PrintTo(const RefusalRow &row, std::ostream *out) {
    *out << row.name;
}

class PanelRefusal : public PanelTest, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(PanelRefusal, IsToldAndEveryValueGoesBack) {
    const RefusalRow &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(handset().polkit().allow(!row.polkit_refuses));
    row.change(*this);
    ASSERT_TRUE(eventually([&] { return !toast_text().empty(); }));
    EXPECT_EQ(toast_text(), row.toast);

    const std::string frequency =
        kesaclient::format_mhz(get_uint(handset(), "frequency").value_or(0));
    EXPECT_EQ(label_text("frequency-label"), frequency + " MHz");
    EXPECT_EQ(entry_text("frequency-entry"), frequency);
    EXPECT_EQ(entry_text("rds-ps-entry"), get_string(handset(), "rds_ps").value_or("?"));
    EXPECT_EQ(entry_text("rds-text-entry"), get_string(handset(), "rds_text").value_or("?"));
    EXPECT_FALSE(gtk_widget_is_sensitive(named("frequency-entry-apply")));
    EXPECT_FALSE(gtk_widget_is_sensitive(named("rds-ps-entry-apply")));
    EXPECT_FALSE(gtk_widget_is_sensitive(named("rds-text-entry-apply")));
}

const RefusalRow kRefusals[] = {
    {"typed_frequency", true, [](PanelTest &t) { t.type_into("frequency-entry", "90.0"); },
     std::string("Could not change the frequency: ") + kNotAuthorized},
    {"frequency_step", true, [](PanelTest &t) { t.press("frequency-up"); },
     std::string("Could not change the frequency: ") + kNotAuthorized},
    {"station_name", true, [](PanelTest &t) { t.type_into("rds-ps-entry", "Refused"); },
     std::string("Could not change the station name: ") + kNotAuthorized},
    /* The service's own limit: 64 characters. */
    {"radio_text_too_long", false,
     [](PanelTest &t) { t.type_into("rds-text-entry", std::string(65, 'x')); },
     "Could not change the radio text: Invalid RDS text"},
};

INSTANTIATE_TEST_SUITE_P(Panel, PanelRefusal, ::testing::ValuesIn(kRefusals), e2e::kRowName);

// A typed text that is no frequency is a message: nothing is sent, and the text stays to be
// corrected.
TEST_F(PanelTest, AnUnreadableFrequencyIsAMessageAndNoChange) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::optional<guint32> before = get_uint(handset(), "frequency");
    type_into("frequency-entry", "100,1");
    ASSERT_TRUE(eventually([&] { return !toast_text().empty(); }));
    EXPECT_EQ(
        toast_text(),
        "“100,1” is not a frequency: type MHz with a point, as in 100.1, or kHz, as in 100100");
    EXPECT_EQ(entry_text("frequency-entry"), "100,1");
    EXPECT_EQ(polkit_checks(), 0u) << "a change was sent";
    EXPECT_EQ(get_uint(handset(), "frequency"), before);
}

// A typed frequency off the band's grid is brought onto it before it is sent.
TEST_F(PanelTest, ATypedFrequencyIsPutOnTheGrid) {
    ASSERT_NO_FATAL_FAILURE(start());
    const guint32 step = get_uint(handset(), "freq_step").value_or(0);
    const guint32 low = get_uint(handset(), "freq_min").value_or(0);
    ASSERT_GT(step, 1u);
    const guint32 wanted = low + 40 * step;
    type_into("frequency-entry", std::to_string(wanted + step / 2 - 1)); /* kHz, just below half */
    ASSERT_TRUE(eventually([&] { return get_uint(handset(), "frequency") == wanted; }))
        << get_uint(handset(), "frequency").value_or(0);
    EXPECT_TRUE(eventually(
        [&] { return entry_text("frequency-entry") == kesaclient::format_mhz(wanted); }));
}

} // namespace
