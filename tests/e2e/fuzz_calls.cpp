/*
 * Builds random method calls for the bus fuzzer from one seeded 64-bit Mersenne Twister. next()
 * picks a path, an interface and a member, mostly the daemon's object, the property interface and
 * Get, Set or GetAll. It then asks the matching body builder for a tuple that mixes real property
 * names, near misses, noise and values of many types. Finally it records the body's signature,
 * whether that signature is exactly the member's, and the property and value read back from the
 * body. Each builder takes carries_fd by reference so that a handle value anywhere in the body
 * sets it. All choices draw on random_ in a fixed order, which is why one seed replays one
 * sequence of calls.
 */
#include "fuzz_calls.h"

#include <cmath>
#include <limits>
#include <vector>

#include "kesa_names.h"

namespace fuzz {
namespace {

// The nine names the oracle treats as readable: five of unsigned type and four of string type.
// near_miss mutates them and set_body draws four of them.
constexpr const char *kPropertyNames[] = {
    "version",   "frequency", "freq_min", "freq_max", "freq_step",
    "startable", "state",     "rds_ps",   "rds_text",
};
/* Names only one of Get and Set knows. */
constexpr const char *kOtherNames[] = {"frequency_min", "frequency_max", "frequency_step"};
// Used in about 8% of calls in place of KESA_OBJECT_PATH, so the oracle expects a binding or bus
// error for them.
constexpr const char *kPaths[] = {"/",
                                  "/com",
                                  "/com/kavri/kesa",
                                  "/com/kavri/kesa/default/radio",
                                  "/com/kavri/kesa/Default",
                                  "/com/kavri/KESa/default"};
// Used in about 10% of calls. The empty entry makes the message carry no interface, and the oracle
// lets the introspection and peer entries answer success.
constexpr const char *kInterfaces[] = {"",
                                       KESA_DEVICE_INTERFACE,
                                       "org.freedesktop.DBus.Introspectable",
                                       "org.freedesktop.DBus.Peer",
                                       "org.freedesktop.DBus.Properties2",
                                       "org.freedesktop.dbus.properties",
                                       "com.kavri.Nothing"};
// None of these is exactly Get, Set or GetAll, so next() never marks a call with one of them as
// well formed.
constexpr const char *kMembers[] = {"get",  "GET",  "Gets",    "GetAl", "SetAll",      "Introspect",
                                    "Ping", "Set_", "Changed", "info",  "GetMachineId"};
// Only the first two words are states the oracle accepts. The rest differ in letter case, padding
// or a trailing newline, or are other words.
constexpr const char *kStateWords[] = {"enabled", "disabled", "Enabled",   "DISABLED", "on",
                                       "off",     "n/a",      "enabled\n", " enabled", "error"};
// Size of the long property names, strings and byte arrays.
constexpr std::size_t kHugeLength = 64 * 1024;
// Nesting bound for a Set value that is not chosen to be meaningful. Each container level passes
// depth - 1 down.
constexpr int kMaxDepth = 5;

// g_unichar_to_utf8 writes at most six bytes and no terminator, so the returned count, not a NUL,
// bounds the append.
void append_utf8(std::string &text, gunichar character) {
    char buffer[8];
    text.append(buffer, g_unichar_to_utf8(character, buffer));
}

// Escapes bytes below 0x20 and DEL as \xNN, keeps every other byte, and cuts the text at limit
// bytes. For example "a\nb" with limit 2 gives "a\x0a...(3 bytes)".
std::string printable(const std::string &text, std::size_t limit) {
    std::string result;
    for (unsigned char c : text.substr(0, limit)) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            g_snprintf(escaped, sizeof escaped, "\\x%02x", c);
            result += escaped;
        } else {
            result += static_cast<char>(c);
        }
    }
    if (text.size() > limit) {
        result += "...(" + std::to_string(text.size()) + " bytes)";
    }
    return result;
}

} // namespace

std::string Call::describe() const {
    std::string text = shape.member + " on " + shape.path + " [" +
                       (shape.interface.empty() ? "no interface" : shape.interface) + "] " +
                       shape.signature;
    if (body) {
        // With type annotations the print tells, for example, a uint32 from an int32 of the same
        // number. The print is then cut to 240 bytes.
        kesa::StringOwner printed(g_variant_print(body.get(), TRUE));
        text += " " + printable(printed.get(), 240);
    }
    return text;
}

bool CallGenerator::chance(double probability) {
    return std::bernoulli_distribution(probability)(random_);
}

// Returns a uniform index in [0, count). Every caller here passes at least 1, since count 0 would
// make the upper bound wrap to the largest size_t.
std::size_t CallGenerator::below(std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
}

// Applies exactly one random change at a random position. For example "state" becomes "State" by a
// case flip at 0, or "statestate" by doubling. An empty name returns "x", because below(0) is
// never called.
std::string CallGenerator::near_miss(std::string name) {
    if (name.empty()) {
        return "x";
    }
    std::size_t at = below(name.size());
    switch (below(6)) {
    case 0: /* letter case */
        name[at] =
            g_ascii_isupper(name[at]) ? g_ascii_tolower(name[at]) : g_ascii_toupper(name[at]);
        break;
    case 1:
        name.erase(at, 1);
        break;
    case 2:
        name.insert(at, 1, static_cast<char>('a' + below(26)));
        break;
    case 3:
        // Suffixes of whitespace, an underscore, DEL or a multi-byte sequence, so the name stays
        // close but no longer matches.
        name += pick({" ", "\n", "\t", "_", "\x7f", "\xc3\xa9"});
        break;
    case 4:
        name = " " + name;
        break;
    default:
        name += name;
        break;
    }
    return name;
}

// length counts characters, not bytes, so the byte length can exceed max_length. A quarter of the
// characters are controls, a quarter come from a fixed list of non-ASCII characters, and half are
// printable ASCII.
std::string CallGenerator::noise_text(std::size_t max_length) {
    std::string text;
    std::size_t length = below(max_length + 1);
    for (std::size_t i = 0; i < length; ++i) {
        switch (below(4)) {
        case 0: /* control characters (no NUL: bus strings cannot hold one) */
            append_utf8(text, chance(0.9) ? static_cast<gunichar>(1 + below(31)) : 0x7f);
            break;
        case 1:
            append_utf8(text, pick({0xe9u, 0x20acu, 0x4e2du, 0x1f4fbu, 0xfeffu, 0x200bu, 0xfffdu}));
            break;
        default:
            // 0x20 + [0, 0x5e] spans 0x20..0x7e, the printable ASCII range.
            append_utf8(text, static_cast<gunichar>(0x20 + below(0x5f)));
            break;
        }
    }
    return text;
}

// Out of ten draws: five give a real name, two give a near miss, one gives a name only one of Get
// and Set knows, one gives noise or a 64 KiB run, and one gives the empty name.
std::string CallGenerator::property_name() {
    switch (below(10)) {
    case 0:
    case 1:
        return near_miss(pick(kPropertyNames));
    case 2:
        return pick(kOtherNames);
    case 3:
        return chance(0.9) ? noise_text(24) : std::string(kHugeLength, 'n');
    case 4:
        return "";
    default:
        return pick(kPropertyNames);
    }
}

// Out of twelve draws: one empty, one long (64 KiB or up to 300 characters of noise), two
// property-like names, one state word, one text of 63 or 64 letters, and six short noise texts.
std::string CallGenerator::any_string() {
    switch (below(12)) {
    case 0:
        return "";
    case 1:
        return chance(0.3) ? std::string(kHugeLength, 's') : noise_text(300);
    case 2:
    case 3:
        return property_name();
    case 4:
        return pick(kStateWords);
    case 5:
        return std::string(below(2) + 63, 't'); /* around the RDS text limit */
    default:
        return noise_text(40);
    }
}

// Zero to three segments of one letter and up to two digits, such as "/k42". With no segments the
// result is "/", so the result is always a valid object path, as g_variant_new_object_path needs.
std::string CallGenerator::object_path() {
    std::string path;
    std::size_t parts = below(4);
    for (std::size_t i = 0; i < parts; ++i) {
        path +=
            "/" + std::string(1, static_cast<char>('a' + below(26))) + std::to_string(below(99));
    }
    return path.empty() ? "/" : path;
}

std::string CallGenerator::signature_text() {
    // Each entry, the empty one included, is a valid signature string, as g_variant_new_signature
    // needs.
    return pick({"", "s", "ssv", "a{sv}", "(iu)", "aav", "v", "ay"});
}

GVariant *CallGenerator::uint32_value() {
    switch (below(6)) {
    case 0:
        return g_variant_new_uint32(0);
    case 1:
        return g_variant_new_uint32(std::numeric_limits<guint32>::max());
    case 2:
        return g_variant_new_uint32(static_cast<guint32>(random_()));
    default: /* around the grid of region 2: 88100..107900 in steps of 100 */
        // The 402 choices span 88000..108050 in steps of 50. An index k lands on the 100-step grid
        // only when it is even and between 2 and 398; odd k falls between grid points, and k = 0
        // or k >= 400 falls outside the band.
        return g_variant_new_uint32(88000 + 50 * static_cast<guint32>(below(402)));
    }
}

// Maps a GVariant type character to a random value of that type. Any character not listed, 's' in
// practice, yields a string. carries_fd is only ever set here, never cleared.
GVariant *CallGenerator::basic_value(char type, bool &carries_fd) {
    switch (type) {
    case 'y':
        return g_variant_new_byte(static_cast<guchar>(random_()));
    case 'b':
        return g_variant_new_boolean(chance(0.5));
    case 'n':
        return g_variant_new_int16(static_cast<gint16>(random_()));
    case 'q':
        return g_variant_new_uint16(static_cast<guint16>(random_()));
    case 'i':
        return g_variant_new_int32(chance(0.5) ? -1 : static_cast<gint32>(random_()));
    case 'u':
        return uint32_value();
    case 'x':
        return g_variant_new_int64(chance(0.5) ? std::numeric_limits<gint64>::min()
                                               : static_cast<gint64>(random_()));
    case 't':
        // 88100 as a 64-bit value: a frequency number in a type other than the one the daemon
        // reads.
        return g_variant_new_uint64(chance(0.5) ? 88100 : random_());
    case 'd':
        // Negative zero, a value near the largest double, NaN and infinity, next to one ordinary
        // value.
        return g_variant_new_double(
            pick({88.1, -0.0, 1e308, std::nan(""), std::numeric_limits<double>::infinity()}));
    case 'o':
        return g_variant_new_object_path(object_path().c_str());
    case 'g':
        return g_variant_new_signature(signature_text().c_str());
    case 'h':
        carries_fd = true;
        // Handle index 0 points at the first descriptor of the message's list, which the sender
        // attaches whenever carries_fd is set.
        return g_variant_new_handle(0);
    default:
        return g_variant_new_string(any_string().c_str());
    }
}

// Only any_value calls this, and only with depth > 0, so each recursive depth - 1 stays at zero or
// above.
GVariant *CallGenerator::container_value(int depth, bool &carries_fd) {
    // Basic types that may be dictionary keys; 'h' and 'v' are left out. sizeof - 1 skips the
    // terminating NUL.
    static constexpr char kKeyTypes[] = "ybnqiuxtdsog";
    switch (below(6)) {
    case 0: /* nested variants */
        return g_variant_new_variant(any_value(depth - 1, carries_fd));
    case 1: { /* an array of a basic type, often empty, sometimes 64 KiB of bytes */
        char type = kKeyTypes[below(sizeof kKeyTypes - 1)];
        if (type == 'y' && chance(0.2)) {
            std::string bytes(kHugeLength, '\x01');
            // 65536 bytes of 0x01, passed with an element size of 1.
            return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
        }
        std::vector<GVariant *> items;
        // The count is drawn once in the initializer and may be 0. That is why the element type is
        // given to g_variant_new_array explicitly: an empty array has no child to infer it from.
        for (std::size_t count = below(9); items.size() < count;) {
            items.push_back(basic_value(type, carries_fd));
        }
        const std::string element(1, type);
        // A one-character element type, for example "q" with an element type of uint16 giving an
        // "aq" array.
        return g_variant_new_array(G_VARIANT_TYPE(element.c_str()), items.data(), items.size());
    }
    case 2: { /* an array of variants */
        std::vector<GVariant *> items;
        for (std::size_t count = below(5); items.size() < count;) {
            items.push_back(g_variant_new_variant(any_value(depth - 1, carries_fd)));
        }
        return g_variant_new_array(G_VARIANT_TYPE_VARIANT, items.data(), items.size());
    }
    case 3: { /* a dictionary: basic keys, variant values */
        char key_type = kKeyTypes[below(sizeof kKeyTypes - 1)];
        std::vector<GVariant *> entries;
        for (std::size_t count = below(5); entries.size() < count;) {
            entries.push_back(
                g_variant_new_dict_entry(basic_value(key_type, carries_fd),
                                         g_variant_new_variant(any_value(depth - 1, carries_fd))));
        }
        // For example key 'u' gives entry type "{uv}" and array type "a{uv}".
        const std::string entry = std::string("{") + key_type + "v}";
        return g_variant_new_array(G_VARIANT_TYPE(entry.c_str()), entries.data(), entries.size());
    }
    case 4: { /* a dictionary of strings */
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
        for (std::size_t count = below(4), i = 0; i < count; ++i) {
            g_variant_builder_add(&builder, "{ss}", any_string().c_str(), any_string().c_str());
        }
        return g_variant_builder_end(&builder);
    }
    default: { /* a structure of one to four members */
        std::vector<GVariant *> members;
        // One to four members, so this case never yields the empty tuple.
        for (std::size_t count = 1 + below(4); members.size() < count;) {
            members.push_back(any_value(depth - 1, carries_fd));
        }
        return g_variant_new_tuple(members.data(), members.size());
    }
    }
}

GVariant *CallGenerator::any_value(int depth, bool &carries_fd) {
    // 's' appears three times and 'u' twice among the 16 characters, which weights strings to 3/16
    // and uint32 values to 2/16.
    static constexpr char kBasicTypes[] = "ybnqiuxtdsogsush";
    // At depth 0 the result is always a basic value. Otherwise 35% of draws nest a container.
    if (depth > 0 && chance(0.35)) {
        return container_value(depth, carries_fd);
    }
    return basic_value(kBasicTypes[below(sizeof kBasicTypes - 1)], carries_fd);
}

// "frequency" gets a uint32 from uint32_value and "state" gets a state word, exact 80% of the
// time. Every other name gets a string: 70% noise of up to 10 or 70 characters, otherwise
// any_string.
GVariant *CallGenerator::meaningful_value(const std::string &property) {
    if (property == "frequency") {
        return uint32_value();
    }
    if (property == "state") {
        return g_variant_new_string(chance(0.8) ? pick({"enabled", "disabled"})
                                                : pick(kStateWords));
    }
    return g_variant_new_string(chance(0.7) ? noise_text(chance(0.5) ? 10 : 70).c_str()
                                            : any_string().c_str());
}

// Zero to four members, 60% of them strings. Two strings give "(ss)" and one string gives "(s)",
// so a random tuple can still count as well formed in next().
GVariant *CallGenerator::random_tuple(bool &carries_fd) {
    std::vector<GVariant *> members;
    for (std::size_t count = below(5); members.size() < count;) {
        members.push_back(chance(0.6) ? g_variant_new_string(any_string().c_str())
                                      : any_value(2, carries_fd));
    }
    return g_variant_new_tuple(members.data(), members.size());
}

GVariant *CallGenerator::get_body(bool &carries_fd) {
    // 80% of bodies name the daemon's device interface. The rest use any_string, which may be
    // empty or 64 KiB long.
    std::string interface = chance(0.8) ? KESA_DEVICE_INTERFACE : any_string();
    const std::string property = property_name();
    // Eight of twelve draws give the proper "(ss)". The others give one, three or four arguments
    // or a random tuple.
    switch (below(12)) {
    case 0:
        return g_variant_new("(s)", property.c_str());
    case 1:
        return g_variant_new("(sss)", interface.c_str(), property.c_str(), "extra");
    case 2:
        return g_variant_new("(ssv)", interface.c_str(), property.c_str(),
                             any_value(2, carries_fd));
    case 3:
        return random_tuple(carries_fd);
    default:
        return g_variant_new("(ss)", interface.c_str(), property.c_str());
    }
}

GVariant *CallGenerator::set_body(bool &carries_fd) {
    std::string interface = chance(0.8) ? KESA_DEVICE_INTERFACE : any_string();
    /* Half of them change the transmitter, with values that it may take. */
    const bool meaningful = chance(0.5);
    const std::string property =
        meaningful ? pick({"frequency", "state", "rds_ps", "rds_text"}) : property_name();
    // value is a fresh floating reference. Each case below either hands it to g_variant_new or
    // sinks and drops it.
    GVariant *value = meaningful ? meaningful_value(property) : any_value(kMaxDepth, carries_fd);
    // Ten of fourteen draws wrap the value into the proper "(ssv)".
    switch (below(14)) {
    case 0:
        // The value is not used, so it is sunk and unreferenced to free it.
        g_variant_unref(g_variant_ref_sink(value));
        return g_variant_new("(ss)", interface.c_str(), property.c_str());
    case 1:
        return g_variant_new("(ssvs)", interface.c_str(), property.c_str(), value, "extra");
    case 2: /* the value not wrapped in a variant */
        // "@*" inserts the value as it is, so a string value makes the signature "(sss)" and a
        // uint32 makes "(ssu)".
        return g_variant_new("(ss@*)", interface.c_str(), property.c_str(), value);
    case 3:
        g_variant_unref(g_variant_ref_sink(value));
        return random_tuple(carries_fd);
    default:
        return g_variant_new("(ssv)", interface.c_str(), property.c_str(), value);
    }
}

GVariant *CallGenerator::get_all_body(bool &carries_fd) {
    // Four of five draws give the proper "(s)".
    switch (below(5)) {
    case 0:
        return random_tuple(carries_fd);
    default:
        return g_variant_new("(s)", chance(0.8) ? KESA_DEVICE_INTERFACE : any_string().c_str());
    }
}

namespace {

/* The property name and the value, read back from the body the call carries. */
void describe_arguments(Call &call) {
    // Clears the three fields first so they stay empty whenever the body is not read.
    CallShape &shape = call.shape;
    shape.property.clear();
    shape.value_type.clear();
    shape.value_text.clear();
    // Only a well-formed body is read, so child 1 is always a string and, in Set, child 2 is
    // always a variant. GetAll has only one child, so it has no property name to read.
    if (!shape.well_formed || shape.member == "GetAll") {
        return;
    }
    // Child 0 is the interface name and child 1 is the property name.
    kesa::VariantOwner name(g_variant_get_child_value(call.body.get(), 1));
    shape.property = g_variant_get_string(name.get(), nullptr);
    if (shape.member == "Set") {
        kesa::VariantOwner boxed(g_variant_get_child_value(call.body.get(), 2));
        kesa::VariantOwner value(g_variant_get_variant(boxed.get()));
        // The type of the unwrapped value, for example "u" or "a{sv}". The oracle keys its
        // judgement of Set on this.
        shape.value_type = g_variant_get_type_string(value.get());
        if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) {
            shape.value_text = g_variant_get_string(value.get(), nullptr);
        }
    }
}

} // namespace

Call CallGenerator::next() {
    Call call;
    CallShape &shape = call.shape;
    shape.path = chance(0.92) ? KESA_OBJECT_PATH : pick(kPaths);
    shape.interface = chance(0.9) ? KESA_PROPERTIES_INTERFACE : pick(kInterfaces);
    // Out of the six slots, Get takes two, Set three and GetAll one. Eight per cent of calls take
    // an odd member from kMembers.
    shape.member =
        chance(0.92) ? pick({"Get", "Get", "Set", "Set", "Set", "GetAll"}) : pick(kMembers);
    GVariant *body = nullptr;
    if (shape.member == "Get") {
        body = get_body(call.carries_fd);
    } else if (shape.member == "Set") {
        body = set_body(call.carries_fd);
    } else if (shape.member == "GetAll") {
        body = get_all_body(call.carries_fd);
    } else {
        // Any other member gets the empty tuple half the time and a random tuple otherwise.
        body = chance(0.5) ? g_variant_new("()") : random_tuple(call.carries_fd);
    }
    call.body = kesa::adopt_variant(body);
    shape.signature = g_variant_get_type_string(call.body.get());
    const std::string expected = shape.member == "Get"      ? "(ss)"
                                 : shape.member == "Set"    ? "(ssv)"
                                 : shape.member == "GetAll" ? "(s)"
                                                            : "";
    // Only the path and interface are left unchecked here; judge() checks those itself. Odd
    // members always have an empty expected signature, so they are never well formed.
    shape.well_formed = !expected.empty() && shape.signature == expected;
    // Must follow the line above, because describe_arguments reads well_formed and only takes
    // apart a well-formed body.
    describe_arguments(call);
    return call;
}

} // namespace fuzz
