// The band's grid as clients step through it and bring typed frequencies onto it.
#include <gtest/gtest.h>

#include "band.h"

namespace {

using kesaclient::DeviceStatus;

// Only the band fields are set; step_frequency and nearest_on_grid are tested with nothing else.
DeviceStatus band(std::uint32_t min, std::uint32_t max, std::uint32_t step) {
    DeviceStatus status;
    status.freq_min = min;
    status.freq_max = max;
    status.freq_step = step;
    return status;
}

// The handset's region: 88.1..107.9 MHz in steps of 0.1 MHz.
const DeviceStatus kRegion = band(88100, 107900, 100);
// A band whose top is off its grid: 88.0..108.15 MHz in steps of 0.2 MHz.
const DeviceStatus kOffGridTop = band(88000, 108150, 200);

// A start frequency, a signed number of steps and the frequency expected after moving.
struct StepRow {
    const char *name;
    DeviceStatus status;
    std::uint32_t khz;
    int steps;
    std::uint32_t expected;
};

class StepFrequency : public ::testing::TestWithParam<StepRow> {};

// The result is compared as a kHz value; the function gets the status by value fields only.
TEST_P(StepFrequency, MovesByWholeStepsWithinTheBand) {
    const StepRow &row = GetParam();
    EXPECT_EQ(kesaclient::step_frequency(row.status, row.khz, row.steps), row.expected);
}

// Each step moves by freq_step kHz, e.g. 100000 + 10 × 100 = 101000. Results stop at the band's
// edges without wrapping, so -1000000 steps from 88200 gives 88100. A start outside the band ends
// at its edge. A zero step keeps a frequency inside the band but pulls one outside to the edge. A
// band with min above max returns the frequency unchanged.
const StepRow kStepRows[] = {
    {"one_up", kRegion, 100000, 1, 100100},
    {"one_down", kRegion, 100000, -1, 99900},
    {"ten_up", kRegion, 100000, 10, 101000},
    {"none", kRegion, 100000, 0, 100000},
    {"held_at_the_top", kRegion, 107900, 1, 107900},
    {"held_at_the_bottom", kRegion, 88100, -1, 88100},
    {"far_past_the_top", kRegion, 107800, 1000000, 107900},
    {"far_past_the_bottom_without_wrapping", kRegion, 88200, -1000000, 88100},
    {"from_outside_the_band_into_it", kRegion, 80000, 1, 88100},
    {"zero_step_keeps_the_frequency_in_the_band", band(88100, 107900, 0), 100000, 5, 100000},
    {"zero_step_holds_a_frequency_outside", band(88100, 107900, 0), 120000, 1, 107900},
    {"empty_band_leaves_the_frequency", band(107900, 88100, 100), 100000, 3, 100000},
};

INSTANTIATE_TEST_SUITE_P(Band, StepFrequency, ::testing::ValuesIn(kStepRows),
                         [](const auto &info) { return std::string(info.param.name); });

// A typed frequency and the grid point expected for it.
struct GridRow {
    const char *name;
    DeviceStatus status;
    std::uint32_t khz;
    std::uint32_t expected;
};

class NearestOnGrid : public ::testing::TestWithParam<GridRow> {};

TEST_P(NearestOnGrid, TakesTheClosestGridPointInTheBand) {
    const GridRow &row = GetParam();
    EXPECT_EQ(kesaclient::nearest_on_grid(row.status, row.khz), row.expected);
}

// Points are min + k × step, so with min 88050 the 100000 tie between 99950 and 100050 goes up to
// 100050. With 88000 and step 200 the highest point is 108000, below the 108150 top. Step 3 from
// 100000 gives 100000, 100003, 100006 and 100009, so 100004 goes to 100003. A band of a single
// point yields that point for any input.
const GridRow kGridRows[] = {
    {"on_the_grid", kRegion, 100000, 100000},
    {"just_above_a_point", kRegion, 100049, 100000},
    {"just_below_a_point", kRegion, 100051, 100100},
    {"a_tie_goes_up", kRegion, 100050, 100100},
    {"grid_counted_from_the_bottom", band(88050, 107950, 100), 100000, 100050},
    {"below_the_band", kRegion, 76000, 88100},
    {"above_the_band", kRegion, 120000, 107900},
    {"top_off_the_grid_gives_the_highest_point", kOffGridTop, 108150, 108000},
    {"near_the_top_off_the_grid", kOffGridTop, 108040, 108000},
    {"odd_step", band(100000, 100009, 3), 100004, 100003},
    {"zero_step_holds_in_the_band", band(88100, 107900, 0), 100037, 100037},
    {"zero_step_above_the_band", band(88100, 107900, 0), 110000, 107900},
    {"empty_band_leaves_the_frequency", band(107900, 88100, 100), 100037, 100037},
    {"single_point_band", band(100000, 100000, 100), 99000, 100000},
};

INSTANTIATE_TEST_SUITE_P(Band, NearestOnGrid, ::testing::ValuesIn(kGridRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
