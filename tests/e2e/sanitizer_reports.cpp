// A daemon that printed a sanitizer report fails the test that ran it, even when the test
// did not look at its standard error or its exit status.
#include <gtest/gtest.h>

#include "base/sanitizer_report.h"

namespace {

const bool kReportsFailTheTest = [] {
    sim::set_sanitizer_report_handler([](const std::string &who, const std::string &text) {
        ADD_FAILURE() << who << " printed a sanitizer report:\n" << text;
    });
    return true;
}();

} // namespace
