/*
 * Makes the parts that differ by profile: the settings store, the region source and the Set
 * authorization. Each branch tests only for handset, so every other profile takes the mainline
 * path.
 */
#include "root/profile_parts.h"

#include <glib.h>

#include "kesa_names.h"
#include "drivers/gconf_settings.h"
#include "drivers/polkit_client.h"
#include "drivers/state_file.h"
#include "drivers/system_info.h"
#include "report/report.h"

namespace kesa {

// The handset keeps its settings in GConf, and the other profile keeps them in a state file.
std::unique_ptr<SettingsStore> make_settings_store(Profile profile) {
    if (profile == Profile::handset) {
        return std::make_unique<GConfSettings>();
    }
    // named may be null when the variable is unset; state_folder_path decides what that means, and
    // a result of nothing ends the start-up.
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
        // The handset asks over the bus each time the query runs, so the answer can change while
        // the daemon runs.
        return [connection] { return query_region_code(connection); };
    }
    // The configured code is copied when the query is made, so later changes to the configuration
    // do not reach it.
    return [code = configuration.region] { return std::optional<uint8_t>(code); };
}

std::unique_ptr<SetAuthorization> make_set_authorization(Profile profile,
                                                         DBusGConnection *connection,
                                                         PropertySetter &calls,
                                                         CallActivity &activity) {
    // A null authorization lets each Set through without a polkit check.
    if (profile == Profile::handset) {
        return nullptr;
    }
    return std::make_unique<SetAuthorization>(connection, KESA_OBJECT_PATH,
                                              std::make_unique<PolkitClient>(kControlAction), calls,
                                              activity);
}

} // namespace kesa
