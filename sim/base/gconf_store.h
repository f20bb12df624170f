// Reading and writing GConf values of a private session, as the daemon sees them.
#pragma once

#include "base/environment.h"
#include "base/private_bus.h"
#include "base/temp_dir.h"

#include <optional>
#include <string>
#include <vector>

namespace sim {

// Runs gconftool-2 against the gconfd-2 of a private session bus (activated on first use) with
// that bus's HOME, so values are those of the one test. Every call waits for the tool (bounded);
// a tool that fails or does not end throws std::runtime_error with its standard error.
class GConfStore {
  public:
    static constexpr const char *kFrequencyKey = "/system/kesa/frequency";
    static constexpr const char *kEnabledKey = "/system/kesa/enabled";

    // `session_bus` must outlive the store.
    explicit GConfStore(PrivateBus &session_bus);

    void set_int(const std::string &key, int value);
    void set_bool(const std::string &key, bool value);
    void unset(const std::string &key);

    // The value, or nullopt when the key has none. Throws also when the value is of
    // another type.
    std::optional<int> get_int(const std::string &key);
    std::optional<bool> get_bool(const std::string &key);

  private:
    // Runs gconftool-2 with `arguments`; throws unless it exits with status 0.
    std::string run(const std::vector<std::string> &arguments);
    // The value printed by --get, nullopt when the key is unset.
    std::optional<std::string> get_text(const std::string &key);

    Environment environment_;
    TempDir logs_;
};

} // namespace sim
