/*
 * Wraps a DbusmockService that runs the modemmanager.py template from the dbusmock directory. Each
 * method is one blocking call of a template method on the main object: the arguments are packed
 * into a GVariant tuple, and the reply is turned into an object path or a success flag.
 */
#include "base/fake_modem_manager.h"

namespace sim {
namespace {

constexpr gint32 kOutgoing = 2;
constexpr guint32 kUnknownReason = 0;

// A failed reply gives an empty path. Otherwise the path is borrowed from the one-element (o)
// tuple and copied into the string while the reply still holds it.
std::string path_of(const CallReply &reply) {
    if (!reply.ok()) {
        return {};
    }
    const gchar *path = nullptr;
    g_variant_get(reply.value.get(), "(&o)", &path);
    return path;
}

} // namespace

FakeModemManager::FakeModemManager(std::string bus_address)
    : mock_(std::move(bus_address), KESA_SIM_DBUSMOCK_DIR "/modemmanager.py", kBusName, kPath) {}

bool FakeModemManager::start() {
    return mock_.start();
}

void FakeModemManager::stop() {
    mock_.stop();
}

std::string FakeModemManager::add_modem(bool with_voice) {
    return path_of(mock_.call("AddModem", g_variant_new("(b)", with_voice)));
}

bool FakeModemManager::add_voice(const std::string &modem) {
    return mock_.call("AddVoice", g_variant_new("(o)", modem.c_str())).ok();
}

bool FakeModemManager::remove_modem(const std::string &modem) {
    return mock_.call("RemoveModem", g_variant_new("(o)", modem.c_str())).ok();
}

std::string FakeModemManager::add_call(const std::string &modem, CallState state) {
    return path_of(
        mock_.call("AddCall", g_variant_new("(oisi)", modem.c_str(), static_cast<gint32>(state),
                                            "+100", kOutgoing)));
}

bool FakeModemManager::set_call_state(const std::string &call, CallState state) {
    return mock_
        .call("SetCallState",
              g_variant_new("(oiu)", call.c_str(), static_cast<gint32>(state), kUnknownReason))
        .ok();
}

bool FakeModemManager::remove_call(const std::string &call) {
    return mock_.call("RemoveCall", g_variant_new("(o)", call.c_str())).ok();
}

} // namespace sim
