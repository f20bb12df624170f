/*
 * Adds a class device through umockdev and keeps its syspath as the sign that the device still
 * exists. The constructor flattens attributes and properties into umockdev's null-ended lists. The
 * setters and announce() act on that syspath. remove() and the destructor both delete the device,
 * and remove() sends a "remove" uevent first. An empty syspath marks a removed device: the setters
 * refuse it and the destructor skips it.
 */
#include "class_device.h"

#include "testbed.h"

#include <umockdev.h>

#include <stdexcept>

namespace sim {

namespace {

// umockdev's form: names and values in turn, ending with a null. Attribute values get the
// newline sysfs shows. The texts are kept in `storage`, which must outlive the list.
std::vector<gchar *> flat_list(const ClassDevice::Values &values, bool as_attributes,
                               std::vector<std::string> &storage) {
    // storage is filled completely before any pointer is taken, because a later push_back could
    // reallocate and invalidate earlier data() pointers. For attributes {{"status","Charging"}}
    // the list is "status", "Charging\n", null.
    for (const auto &[name, value] : values) {
        storage.push_back(name);
        storage.push_back(as_attributes ? value + "\n" : value);
    }
    std::vector<gchar *> list;
    for (std::string &text : storage)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

} // namespace

ClassDevice::ClassDevice(Testbed &testbed, const std::string &subsystem, const std::string &name,
                         const Values &attributes, const Values &properties)
    : testbed_(testbed) {
    // The texts live until the end of the constructor, past the umockdev call that reads the
    // lists.
    std::vector<std::string> attribute_texts, property_texts;
    std::vector<gchar *> attribute_list = flat_list(attributes, true, attribute_texts);
    std::vector<gchar *> property_list = flat_list(properties, false, property_texts);
    gchar *syspath =
        umockdev_testbed_add_devicev(testbed_.get(), subsystem.c_str(), name.c_str(), nullptr,
                                     attribute_list.data(), property_list.data());
    if (syspath == nullptr)
        throw std::runtime_error("sim: cannot add " + subsystem + " device " + name);
    syspath_ = syspath; // umockdev has announced "add"
    // umockdev returns a newly allocated path; it is copied into syspath_ and then freed.
    g_free(syspath);
}

ClassDevice::~ClassDevice() {
    if (!syspath_.empty())
        umockdev_testbed_remove_device(testbed_.get(), syspath_.c_str());
}

void ClassDevice::set_attribute(const std::string &name, const std::string &text) {
    require_present();
    // The newline is added here as in the constructor, so set_attribute("online", "1") stores
    // "1\n".
    umockdev_testbed_set_attribute(testbed_.get(), syspath_.c_str(), name.c_str(),
                                   (text + "\n").c_str());
}

void ClassDevice::set_property(const std::string &name, const std::string &value) {
    require_present();
    umockdev_testbed_set_property(testbed_.get(), syspath_.c_str(), name.c_str(), value.c_str());
}

void ClassDevice::announce(const char *action) {
    require_present();
    umockdev_testbed_uevent(testbed_.get(), syspath_.c_str(), action);
}

void ClassDevice::remove() {
    if (syspath_.empty())
        return;
    // announce() runs before syspath_ is cleared, so its check passes and the uevent names a
    // device that still exists.
    announce("remove");
    umockdev_testbed_remove_device(testbed_.get(), syspath_.c_str());
    // Clearing marks the device removed, so a second remove() and the destructor do nothing.
    syspath_.clear();
}

void ClassDevice::require_present() const {
    if (syspath_.empty())
        throw std::logic_error("sim: the device was removed");
}

} // namespace sim
