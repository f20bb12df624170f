# kesa_profile_component(NAME DESCRIPTION "PREFIX MODULE PACKAGE"...)
#
# Decides whether the profile NAME (HANDSET, MAINLINE) is built, from the cache option
# KESA_<NAME>_PROFILE; see kesa_component().
macro(kesa_profile_component name)
  kesa_component(KESA_${name}_PROFILE ${name} ${ARGN})
endmacro()

# kesa_component(OPTION NAME DESCRIPTION "PREFIX MODULE PACKAGE"...)
#
# Decides whether the component NAME is built, from the cache option OPTION: AUTO builds it
# where every pkg-config MODULE is found, ON requires them all (configure stops naming the
# Debian PACKAGE of each one missing), OFF leaves it out. Sets KESA_WITH_<NAME> to TRUE or
# FALSE, and makes an imported target PkgConfig::PREFIX for each module of a component that is
# built.
function(kesa_component option name description)
  set(${option} AUTO CACHE STRING "Build ${description}: AUTO, ON or OFF")
  set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
  string(TOUPPER "${${option}}" wanted)
  if(NOT wanted MATCHES "^(AUTO|ON|OFF)$")
    message(FATAL_ERROR "kesa: ${option} is \"${${option}}\", not AUTO, ON or OFF")
  endif()
  set(with FALSE)
  if(NOT wanted STREQUAL "OFF")
    set(missing)
    foreach(entry ${ARGN})
      separate_arguments(entry)
      list(GET entry 0 prefix)
      list(GET entry 1 module)
      list(GET entry 2 package)
      pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
      if(NOT ${prefix}_FOUND)
        list(APPEND missing "${module} (Debian package ${package})")
      endif()
    endforeach()
    if(NOT missing)
      set(with TRUE)
    elseif(wanted STREQUAL "ON")
      list(JOIN missing ", " missing_text)
      message(FATAL_ERROR "kesa: ${option}=ON, but ${description} needs what is not found: "
                          "${missing_text}")
    else()
      list(JOIN missing ", " missing_text)
      message(STATUS "kesa: ${description} is left out; not found: ${missing_text}")
    endif()
  endif()
  set(KESA_WITH_${name} ${with} PARENT_SCOPE)
endfunction()
