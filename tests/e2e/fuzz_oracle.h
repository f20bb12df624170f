// What counts as a proper answer to a fuzzed call.
//
// Every call gets a reply; no reply, a time-out or a lost connection is a failure. A reply is
// proper when it is
// - for a well-formed Get, Set or GetAll of the property interface on the daemon's object
//   (arguments "ss", "ssv", "s"): the daemon's own answer. Get of one of the nine names
//   succeeds with a value of the name's type and of any other name fails with "Property does
//   not exist"; Set succeeds only for the four settable names with a value of their type, and
//   otherwise fails with one of the texts that the name's operation can give; GetAll fails
//   with the binding's reply for a handler that failed without an error of its own. The
//   daemon's errors carry a text of its table and an error name ending in the text's code
//   (".Code0", ".Code9", ".Code16"). A value of another type than the name's, a container or
//   a descriptor too, reads as 0 for "frequency" and as no text for the others;
// - for anything else (wrong, missing or extra arguments, unknown members, interfaces or
//   paths): an error reply with a standard name (invalid arguments or signature, unknown
//   method or object, access denied) from the bus binding, its own property handler (which
//   takes calls that do not match the daemon's table) or the message bus (whose policy lets
//   only the property, introspection and peer interfaces through). The introspection and
//   peer interfaces may also answer success, and so may the binding's own GetAll, with an
//   empty set of properties.
#pragma once

#include <optional>
#include <string>

#include "glib_owners.h"
#include "fuzz_calls.h"

namespace fuzz {

struct Reply {
    enum class Kind {
        Return, // a method return
        Error,  // an error reply
        Local,  // no reply: time-out, lost connection, send failure
    };
    Kind kind = Kind::Local;
    std::string error_name;
    std::string message; // the error's text, or the local failure
    kesa::VariantOwner body;
};

// What is wrong with `reply` as an answer to a call of `shape`; nullopt when it is proper.
std::optional<std::string> judge(const CallShape &shape, const Reply &reply);

} // namespace fuzz
