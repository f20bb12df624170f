// The shell's type module for one status-menu plug-in file: loads the shared library with
// GModule and runs its load and unload entry points.
#pragma once

#include <glib-object.h>

#include <string>

namespace shell {

// A new module for the plug-in at `path`; nothing is loaded until g_type_module_use(). A module
// that has registered types must never be released (GObject keeps type modules for good).
GTypeModule *new_plugin_module(const std::string &path);

} // namespace shell
