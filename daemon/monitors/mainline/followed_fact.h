/* What a monitor has told of one fact, and whether the fact's source is missing: the first
 * reading is told and later ones only when they differ, so that a source that is read often
 * (a poll, a device class whose other members send events) does not repeat itself. A source
 * that goes missing is reported once each time it goes, and the fact is then taken as absent. */
#ifndef KESA_FOLLOWED_FACT_H
#define KESA_FOLLOWED_FACT_H

#include <optional>
#include <string>

namespace kesa {

class FollowedFact {
  public:
    /* `missing_message` is the report's text (report/messages.h). `known` is what the
     * listener holds already, when a first reading equal to it is not to be told. */
    explicit FollowedFact(const char *missing_message, std::optional<bool> known = std::nullopt)
        : missing_message_(missing_message), told_(known) {}

    /* A reading from a source that is there: whether to tell it. */
    bool read(bool value);

    /* The source is missing, for `reason`: reported unless it was missing before; whether to
     * tell the fact as absent (false). */
    bool missing(const std::string &reason);

  private:
    bool changes(bool value);

    const char *missing_message_;
    std::optional<bool> told_;
    bool missing_ = false;
};

} // namespace kesa

#endif
