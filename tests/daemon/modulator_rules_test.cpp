// The pure parts of the V4L2 modulator driver: the band a modulator allows in a region, a text
// fitted to a string control's length rule, and the power levels a driver transmits as written.
#include <gtest/gtest.h>

#include <string>

#include "drivers/v4l2/control_text.h"
#include "drivers/v4l2/modulator_band.h"
#include "drivers/v4l2/transmitted_power.h"

namespace {

using namespace kesa;

struct BandCase {
    const char *name;
    Band region;
    ModulatorRange range;
    std::optional<Band> allowed;
};

class ModulatorBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(ModulatorBand, IsTheRegionsGridWithinTheRange) {
    const BandCase &c = GetParam();
    std::optional<Band> band = band_within(c.region, c.range);
    ASSERT_EQ(band.has_value(), c.allowed.has_value());
    if (band) {
        EXPECT_EQ(band->freq_min, c.allowed->freq_min);
        EXPECT_EQ(band->freq_max, c.allowed->freq_max);
        EXPECT_EQ(band->freq_step, c.allowed->freq_step);
    }
}

constexpr Band kEtsi{88100, 107900, 100};
constexpr Band kFcc{88100, 107900, 200};

INSTANTIATE_TEST_SUITE_P(
    Ranges, ModulatorBand,
    ::testing::Values(
        // 76..108 MHz in 1/16 kHz: the whole region.
        BandCase{"wider_low_unit", kEtsi, {1216000, 1728000, true}, kEtsi},
        // 90..100 MHz in 1/16 MHz.
        BandCase{"narrower", kEtsi, {1440, 1600, false}, Band{90000, 100000, 100}},
        // The grid stays the region's: 88100 + k * 200 within 90..100 MHz.
        BandCase{
            "narrower_on_the_wide_grid", kFcc, {1440000, 1600000, true}, Band{90100, 99900, 200}},
        // 88.1 MHz is tuned as 1410 (88.125 MHz) in 1/16 MHz, which a range from 1410 holds.
        BandCase{"edge_by_the_tuning_value", kEtsi, {1410, 1411, false}, Band{88100, 88200, 100}},
        BandCase{"no_overlap", kEtsi, {960000, 1280000, true}, std::nullopt},
        BandCase{"single_channel", kEtsi, {1600000, 1600000, true}, Band{100000, 100000, 100}}),
    [](const auto &row) { return std::string(row.param.name); });

struct TextCase {
    const char *name;
    std::string text;
    TextRule rule;
    std::string fitted;
};

class ControlText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ControlText, IsCutAndPaddedToAnAllowedLength) {
    const TextCase &c = GetParam();
    EXPECT_EQ(fitted_control_text(c.text, c.rule), c.fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ControlText,
    ::testing::Values(
        TextCase{"short_name", "Kavri", {0, 8, 8}, "Kavri   "},
        TextCase{"long_name_cut", "ABCDEFGHIJ", {0, 8, 8}, "ABCDEFGH"},
        TextCase{"scrolling_name_padded", "ABCDEFGHIJ", {0, 96, 8}, "ABCDEFGHIJ      "},
        TextCase{"empty_stays_empty", "", {0, 8, 8}, ""},
        TextCase{"blank_text", " ", {0, 64, 32}, std::string(32, ' ')},
        TextCase{"text_to_the_next_step",
                 std::string(40, 'x'),
                 {0, 64, 32},
                 std::string(40, 'x') + std::string(24, ' ')},
        TextCase{"text_cut", std::string(70, 'x'), {0, 64, 32}, std::string(64, 'x')},
        // A maximum that is no allowed length: 16 is the longest that is.
        TextCase{"maximum_off_the_step", std::string(18, 'x'), {0, 20, 8}, std::string(16, 'x')},
        TextCase{"minimum_length", "", {8, 24, 8}, std::string(8, ' ')},
        TextCase{"steps_from_the_minimum", "abc", {2, 12, 5}, "abc    "}),
    [](const auto &row) { return std::string(row.param.name); });

struct PowerCase {
    const char *name;
    const char *driver;
    int32_t minimum;
    int32_t maximum;
    PowerRange transmitted;
};

class TransmittedPower : public ::testing::TestWithParam<PowerCase> {};

TEST_P(TransmittedPower, KeepsToTheLevelsSentAsWritten) {
    const PowerCase &c = GetParam();
    v4l2_query_ext_ctrl control{};
    control.minimum = c.minimum;
    control.maximum = c.maximum;
    PowerRange range = transmitted_power_range(c.driver, control);
    EXPECT_EQ(range.lowest, c.transmitted.lowest);
    EXPECT_EQ(range.highest, c.transmitted.highest);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, TransmittedPower,
    ::testing::Values(
        // 0 is off and 1..87 go out as 88.
        PowerCase{"si4713_platform", "radio-platform-si4713", 0, 120, {88, 120}},
        PowerCase{"si4713_usb", "radio-usb-si4713", 0, 120, {88, 120}},
        PowerCase{"other_driver", "radio-keene", 84, 118, {84, 118}},
        PowerCase{"driver_not_known", "", 0, 120, {0, 120}},
        // A control that reaches no level the chip sends as written keeps its top.
        PowerCase{"si4713_range_below_its_floor", "radio-platform-si4713", 0, 80, {80, 80}}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
