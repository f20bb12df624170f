/*
 * Remembers the last value told of one fact and whether its source is missing. read and missing
 * both go through changes, which answers true only for a value that differs from the last one
 * told.
 */
#include "monitors/mainline/followed_fact.h"

#include "report/report.h"

namespace kesa {

bool FollowedFact::read(bool value) {
    missing_ = false;
    return changes(value);
}

bool FollowedFact::missing(const std::string &reason) {
    if (!missing_) {
        report::error(missing_message_, reason.c_str());
        missing_ = true;
    }
    // A missing source reads as false, so it is told only when true was told last or nothing has
    // been told yet.
    return changes(false);
}

bool FollowedFact::changes(bool value) {
    if (told_ == value) {
        return false;
    }
    told_ = value;
    return true;
}

} // namespace kesa
