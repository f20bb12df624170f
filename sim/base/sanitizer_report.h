// Sanitizer reports in a child's standard error: the daemon built with AddressSanitizer,
// LeakSanitizer or UndefinedBehaviorSanitizer prints them and may still exit as it would have.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sim {

// Whether `text` holds a sanitizer report (a memory error, a leak, undefined behaviour).
bool holds_sanitizer_report(std::string_view text);

// Receives the whole standard error of a process whose output held a report, and its name.
// A test binary installs one that fails the running test; the default prints the output and
// aborts, so that a report never goes unnoticed.
using SanitizerReportHandler = std::function<void(const std::string &who, const std::string &text)>;
void set_sanitizer_report_handler(SanitizerReportHandler handler);

// Hands `text` to the handler when it holds a report; answers whether it did.
bool check_for_sanitizer_report(const std::string &who, const std::string &text);

// The sanitizer options a child built with sanitizers needs beside the device-emulation and
// time preloads, with leak checking on (`detect_leaks`) or off: the current ASAN_OPTIONS
// followed by ours, which take precedence. Empty in a build without sanitizers.
std::string asan_options_for_child(bool detect_leaks);

} // namespace sim
