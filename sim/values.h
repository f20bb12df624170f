// Reading property values out of the daemon's replies.
#pragma once

#include <optional>
#include <string>

#include "base/bus_call.h"

namespace sim {

// The string held by a successful Get, nullopt for an error or another type.
inline std::optional<std::string> string_value(const CallReply &reply) {
    if (!reply.ok() || !g_variant_is_of_type(reply.value.get(), G_VARIANT_TYPE_STRING)) {
        return std::nullopt;
    }
    return g_variant_get_string(reply.value.get(), nullptr);
}

// The unsigned number held by a successful Get, nullopt for an error or another type.
inline std::optional<guint32> uint_value(const CallReply &reply) {
    if (!reply.ok() || !g_variant_is_of_type(reply.value.get(), G_VARIANT_TYPE_UINT32)) {
        return std::nullopt;
    }
    return g_variant_get_uint32(reply.value.get());
}

} // namespace sim
