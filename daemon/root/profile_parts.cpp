#include "root/profile_parts.h"

#include "drivers/system_info.h"

namespace kesa {

RegionQuery make_region_query(Profile profile, const Configuration &configuration,
                              DBusGConnection *connection) {
    if (profile == Profile::handset) {
        return [connection] { return query_region_code(connection); };
    }
    return [code = configuration.region] { return std::optional<uint8_t>(code); };
}

} // namespace kesa
