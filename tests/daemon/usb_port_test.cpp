// The port type a USB power supply's driver selected, and which types are a host's port.
#include <gtest/gtest.h>

#include <string>

#include "rules/usb_port.h"

namespace {

// `text` is a driver's listing of port types, `selected` the bracketed one expected, and `host`
// whether that type is a host's port.
struct Listing {
    const char *text;
    const char *selected;
    bool host;
};

class UsbTypeListings : public testing::TestWithParam<Listing> {};

TEST_P(UsbTypeListings, SelectTheBracketedType) {
    // Both checks go through `selected_usb_type`, so a listing that selects nothing is also judged
    // by `is_host_port` on "".
    EXPECT_EQ(std::string(kesa::selected_usb_type(GetParam().text)), GetParam().selected);
    EXPECT_EQ(kesa::is_host_port(kesa::selected_usb_type(GetParam().text)), GetParam().host);
}

// SDP and CDP are host ports; DCP, Unknown and PD are not. A lone type counts as selected without
// brackets, while two unbracketed types, an unclosed bracket or an empty listing select "".
INSTANTIATE_TEST_SUITE_P(Listings, UsbTypeListings,
                         testing::Values(Listing{"Unknown [SDP] DCP CDP", "SDP", true},
                                         Listing{"Unknown SDP DCP [CDP]", "CDP", true},
                                         Listing{"Unknown SDP [DCP] CDP", "DCP", false},
                                         Listing{"[Unknown] SDP DCP CDP", "Unknown", false},
                                         Listing{"C [PD] PD_PPS", "PD", false},
                                         Listing{"SDP", "SDP", true}, Listing{"SDP DCP", "", false},
                                         Listing{"Unknown [SDP", "", false},
                                         Listing{"", "", false}));

} // namespace
