/*
 * Finds sanitizer reports by searching a child's standard error for fixed marker strings and
 * passes any hit to a process-wide handler that can be replaced; by default that handler prints
 * and aborts. It also builds the ASAN_OPTIONS given to a sanitized child.
 */
#include "base/sanitizer_report.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace sim {
namespace {

constexpr std::array<std::string_view, 5> kReportMarks = {
    "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "AddressSanitizer:DEADLYSIGNAL",
    "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer"};

void print_and_abort(const std::string &who, const std::string &text) {
    std::fprintf(stderr, "sim: %s printed a sanitizer report:\n%s\n", who.c_str(), text.c_str());
    std::abort();
}

// A function-local static, so the default handler is in place on first use and needs no setup
// order.
SanitizerReportHandler &handler() {
    static SanitizerReportHandler current = print_and_abort;
    return current;
}

} // namespace

bool holds_sanitizer_report(std::string_view text) {
    for (std::string_view mark : kReportMarks) {
        if (text.find(mark) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

void set_sanitizer_report_handler(SanitizerReportHandler replacement) {
    // An empty function restores the default instead of leaving no handler at all.
    handler() = replacement ? std::move(replacement) : print_and_abort;
}

bool check_for_sanitizer_report(const std::string &who, const std::string &text) {
    if (!holds_sanitizer_report(text)) {
        return false;
    }
    // The default handler never returns. A test's handler may return, and then the answer is true.
    handler()(who, text);
    return true;
}

std::string asan_options_for_child(bool detect_leaks) {
#ifdef __SANITIZE_ADDRESS__
    const char *inherited = std::getenv("ASAN_OPTIONS");
    std::string options = inherited != nullptr ? inherited : "";
    if (!options.empty()) {
        options += ':';
    }
    /* umockdev's and libfaketime's preloads come before the runtime in the library list. */
    options += "verify_asan_link_order=0:halt_on_error=1";
    /* Leak reports name the whole allocating stack, also through libraries built without
     * frame pointers. */
    options += detect_leaks ? ":detect_leaks=1:fast_unwind_on_malloc=0" : ":detect_leaks=0";
    return options;
#else
    (void)detect_leaks;
    return {};
#endif
}

} // namespace sim
