#include "root/profile_parts.h"

#include <glib.h>

#include "drivers/gconf_settings.h"
#include "drivers/state_file.h"
#include "drivers/system_info.h"
#include "report/report.h"

namespace kesa {

std::unique_ptr<SettingsStore> make_settings_store(Profile profile) {
    if (profile == Profile::handset) {
        return std::make_unique<GConfSettings>();
    }
    const char *named = g_getenv(kStateFolderVariable);
    std::optional<std::string> folder = state_folder_path(named);
    if (!folder) {
        report::fatal(text::kStateFolderNotAbsolute, named);
    }
    return std::make_unique<StateFile>(StateFolder(*folder));
}

RegionQuery make_region_query(Profile profile, const Configuration &configuration,
                              DBusGConnection *connection) {
    if (profile == Profile::handset) {
        return [connection] { return query_region_code(connection); };
    }
    return [code = configuration.region] { return std::optional<uint8_t>(code); };
}

} // namespace kesa
