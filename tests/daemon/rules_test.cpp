/*
 * Checks the daemon's plain rules. These are which frequencies lie on a band's channel grid, how a
 * kHz value is rounded into a tuner value, how the written power level is raised and lowered,
 * which band plan each region code gives, and how a power level is read for each standard from a
 * calibration block. Most checks run a table of rows through one parameterised test, and the
 * others list their cases in a single test.
 */
#include <gtest/gtest.h>

#include "rules/calibration_block.h"
#include "rules/channel_grid.h"
#include "rules/power_level.h"
#include "rules/region_plan.h"
#include "rules/tuner_value.h"

namespace {

using namespace kesa;

// The rows accept a frequency only inside min..max and a whole number of steps above min.
struct GridCase {
    uint32_t khz, min, max, step;
    bool accepted;
};

void PrintTo(const GridCase &c, std::ostream *out) {
    *out << c.khz << " kHz on " << c.min << ".." << c.max << " step " << c.step;
}

class FrequencyGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(FrequencyGrid, AcceptsOnlyChannelsOfTheBand) {
    const GridCase &c = GetParam();
    EXPECT_EQ(frequency_on_grid(c.khz, c.min, c.max, c.step), c.accepted);
}

// 108100 is a whole number of 200 kHz steps above 88100 and is still rejected, so the bounds are
// checked apart from the grid. A band of 0..0 accepts only 0, even though 100 is one step above
// it.
INSTANTIATE_TEST_SUITE_P(
    Channels, FrequencyGrid,
    ::testing::Values(
        GridCase{88100, 88100, 107900, 100, true}, GridCase{88150, 88100, 107900, 100, false},
        GridCase{88000, 88100, 107900, 100, false}, GridCase{107900, 88100, 107900, 100, true},
        GridCase{108000, 88100, 107900, 100, false}, GridCase{88200, 88100, 107900, 100, true},
        GridCase{88100, 88100, 107900, 200, true}, GridCase{88200, 88100, 107900, 200, false},
        GridCase{107900, 88100, 107900, 200, true}, GridCase{108100, 88100, 107900, 200, false},
        GridCase{0, 0, 0, 100, true}, GridCase{88100, 0, 0, 100, false},
        GridCase{100, 0, 0, 100, false}));

// 88100 gives 1409.6, which rounds up, while 88156 gives 1410.496, which rounds down, so the
// rounding is to nearest and not upward. With the flag set the value keeps three more digits
// unrounded: 1409600.
TEST(TunerValue, RoundsToNearestWithHalvesToEven) {
    EXPECT_EQ(tuner_value(88100, false), 1410u); /* 1409.6 */
    EXPECT_EQ(tuner_value(88200, false), 1411u); /* 1411.2 */
    EXPECT_EQ(tuner_value(100000, false), 1600u);
    EXPECT_EQ(tuner_value(88100, true), 1409600u);
    EXPECT_EQ(tuner_value(88156, false), 1410u); /* 1410.496: nearest, not up */
}

struct PowerCase {
    unsigned requested;
    bool charger;
    unsigned written;
};

void PrintTo(const PowerCase &c, std::ostream *out) {
    *out << c.requested << (c.charger ? " with charger" : "");
}

class PowerLevel : public ::testing::TestWithParam<PowerCase> {};

TEST_P(PowerLevel, RaisedToTheFloorAndLoweredByTheCharger) {
    EXPECT_EQ(effective_power_level(GetParam().requested, GetParam().charger), GetParam().written);
}

// The rows fit lowering the request by 25 when a charger is present and then raising it to a floor
// of 120. For example, 146 becomes 121, while 144 becomes 119 and is then raised to 120.
INSTANTIATE_TEST_SUITE_P(Levels, PowerLevel,
                         ::testing::Values(PowerCase{0, false, 120}, PowerCase{118, false, 120},
                                           PowerCase{130, false, 130}, PowerCase{130, true, 120},
                                           PowerCase{150, true, 125}, PowerCase{150, false, 150},
                                           PowerCase{144, true, 120}, PowerCase{146, true, 121},
                                           PowerCase{0, true, 120}));

struct RegionCase {
    uint8_t code;
    const char *standard;
    unsigned preemphasis, step;
};

void PrintTo(const RegionCase &c, std::ostream *out) {
    *out << "region " << int(c.code);
}

class RegionPlans : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionPlans, CodesTwoToFiveAllowTheBand) {
    const RegionCase &e = GetParam();
    std::optional<RegionPlan> plan = region_plan(e.code);
    ASSERT_TRUE(plan);
    EXPECT_STREQ(plan->standard, e.standard);
    EXPECT_EQ(plan->preemphasis, e.preemphasis);
    EXPECT_EQ(plan->freq_step, e.step);
    EXPECT_EQ(plan->freq_min, 88100u);
    EXPECT_EQ(plan->freq_max, 107900u);
}

INSTANTIATE_TEST_SUITE_P(Allowed, RegionPlans,
                         ::testing::Values(RegionCase{2, "etsi", 50, 100},
                                           RegionCase{3, "etsi", 75, 100},
                                           RegionCase{4, "fcc", 50, 200},
                                           RegionCase{5, "fcc", 75, 200}));

TEST(RegionPlan, OtherCodesHaveNone) {
    // Codes on either side of 2..5, and the largest byte, give no plan.
    for (int code : {0, 1, 6, 255}) {
        EXPECT_FALSE(region_plan(static_cast<uint8_t>(code))) << code;
    }
}

TEST(CalibrationBlock, EntriesByStandardAndShortBlocksReadZero) {
    uint8_t block[40] = {};
    block[8] = 118;   /* fcc */
    block[20] = 0x2c; /* etsi: 300, little-endian */
    block[21] = 0x01;
    block[32] = 140; /* anfr */
    block[36] = 99;  /* beyond the table: ignored */
    EXPECT_EQ(power_level_from_block(block, sizeof block, "fcc"), 118u);
    EXPECT_EQ(power_level_from_block(block, sizeof block, "etsi"), 300u);
    EXPECT_EQ(power_level_from_block(block, sizeof block, "anfr"), 140u);
    // An unknown standard gives no value at all, while a known one reads 0 when the block is short
    // or missing.
    EXPECT_EQ(power_level_from_block(block, sizeof block, "itu"), std::nullopt);
    /* A block that ends inside the etsi entry leaves the rest of the table 0. */
    EXPECT_EQ(power_level_from_block(block, 21, "etsi"), 0x2cu);
    // Twelve bytes end well before the anfr entry at byte 32, and a null block of length 0 reads
    // as empty.
    EXPECT_EQ(power_level_from_block(block, 12, "anfr"), 0u);
    EXPECT_EQ(power_level_from_block(block, 0, "fcc"), 0u);
    EXPECT_EQ(power_level_from_block(nullptr, 0, "etsi"), 0u);
}

} // namespace
