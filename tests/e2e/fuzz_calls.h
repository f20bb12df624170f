// Random method calls for the bus fuzzer: property names from the real set, near misses and
// noise, values of every bus type, wrong argument lists, unknown interfaces, members and paths.
// The same seed gives the same calls.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <random>
#include <string>

#include "glib_owners.h"

namespace fuzz {

// What a call is, for judging its reply.
struct CallShape {
    std::string path;
    std::string interface; // empty: the message carries no interface
    std::string member;
    std::string signature; // of the body, e.g. "(ssv)"
    // Whether the body matches the member's declared arguments exactly.
    bool well_formed = false;
    // Of a well-formed Get or Set: the property name; of a Set: the type of the value inside
    // the variant, and the value itself when it is a string.
    std::string property;
    std::string value_type;
    std::string value_text;
};

struct Call {
    CallShape shape;
    kesa::VariantOwner body; // a tuple (never floating)
    bool carries_fd = false; // a value of type 'h' needs a descriptor beside the message
    std::string describe() const;
};

class CallGenerator {
  public:
    // Arrays of 16-bit integers are among the values: the bus binding would read their elements
    // as 32-bit ones, past the end of the message, and the daemon keeps them from it.
    explicit CallGenerator(std::uint64_t seed) : random_(seed) {}
    Call next();

  private:
    bool chance(double probability);
    std::size_t below(std::size_t count);
    template <typename T, std::size_t N> const T &pick(const T (&items)[N]) {
        return items[below(N)];
    }

    std::string property_name();
    std::string near_miss(std::string name);
    std::string noise_text(std::size_t max_length);
    std::string any_string();
    std::string object_path();
    std::string signature_text();

    // A random value of a random type; `depth` bounds the nesting of containers.
    GVariant *any_value(int depth, bool &carries_fd);
    GVariant *basic_value(char type, bool &carries_fd);
    GVariant *container_value(int depth, bool &carries_fd);
    // A value likely to matter to the daemon: grid frequencies, state words, RDS texts.
    GVariant *meaningful_value(const std::string &property);
    GVariant *uint32_value();

    GVariant *get_body(bool &carries_fd);
    GVariant *set_body(bool &carries_fd);
    GVariant *get_all_body(bool &carries_fd);
    GVariant *random_tuple(bool &carries_fd);

    std::mt19937_64 random_;
};

} // namespace fuzz
