#include <gtest/gtest.h>

#include "calibration.h"
#include "frequency_rules.h"
#include "region.h"

namespace {

struct GridCase {
    uint32_t khz, min, max, step;
    bool accepted;
};

TEST(FrequencyGrid, AcceptsOnlyChannelsOfTheBand) {
    const GridCase cases[] = {
        {88100, 88100, 107900, 100, true},
        {88150, 88100, 107900, 100, false},
        {88000, 88100, 107900, 100, false},
        {107900, 88100, 107900, 100, true},
        {108000, 88100, 107900, 100, false},
        {88200, 88100, 107900, 100, true},
        {88100, 88100, 107900, 200, true},
        {88200, 88100, 107900, 200, false},
        {107900, 88100, 107900, 200, true},
        {108100, 88100, 107900, 200, false},
        {0, 0, 0, 100, true},
        {88100, 0, 0, 100, false},
        {100, 0, 0, 100, false},
    };
    for (const GridCase &c : cases) {
        EXPECT_EQ(frequency_on_grid(c.khz, c.min, c.max, c.step), c.accepted)
            << c.khz << " kHz on " << c.min << ".." << c.max << " step " << c.step;
    }
}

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

TEST(PowerLevel, RaisedToTheFloorAndLoweredByTheCharger) {
    const PowerCase cases[] = {
        {0, false, 120},   {118, false, 120}, {130, false, 130}, {130, true, 120}, {150, true, 125},
        {150, false, 150}, {144, true, 120},  {146, true, 121},  {0, true, 120},
    };
    for (const PowerCase &c : cases) {
        EXPECT_EQ(effective_power_level(c.requested, c.charger), c.written)
            << c.requested << (c.charger ? " with charger" : "");
    }
}

TEST(RegionPlan, CodesTwoToFiveAllowTheBand) {
    struct Expected {
        uint8_t code;
        const char *standard;
        unsigned preemphasis, step;
    };
    const Expected allowed[] = {
        {2, "etsi", 50, 100}, {3, "etsi", 75, 100}, {4, "fcc", 50, 200}, {5, "fcc", 75, 200}};
    for (const Expected &e : allowed) {
        std::optional<RegionPlan> plan = region_plan(e.code);
        ASSERT_TRUE(plan) << int(e.code);
        EXPECT_STREQ(plan->standard, e.standard);
        EXPECT_EQ(plan->preemphasis, e.preemphasis);
        EXPECT_EQ(plan->freq_step, e.step);
        EXPECT_EQ(plan->freq_min, 88100u);
        EXPECT_EQ(plan->freq_max, 107900u);
    }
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
    EXPECT_EQ(power_level_from_block(block, sizeof block, "itu"), 0u);
    /* A block that ends inside the etsi entry leaves the rest of the table 0. */
    EXPECT_EQ(power_level_from_block(block, 21, "etsi"), 0x2cu);
    EXPECT_EQ(power_level_from_block(block, 12, "anfr"), 0u);
    EXPECT_EQ(power_level_from_block(block, 0, "fcc"), 0u);
}

} // namespace
