# Derives the two build inputs of the transmitter's bus interface from its one description:
#   cmake -DINTERFACE_XML=kesa-device.xml -DBINDING_XML=out.xml -DINTROSPECTION_HEADER=out.h
#         -P derive_interface_files.cmake
# BINDING_XML: the input of dbus-binding-tool, i.e. the description without the Introspectable
#   interface (the bus layer answers Introspect itself) and without property declarations
#   (Get and Set are the daemon's own methods; the binding is not to know of any property).
# INTROSPECTION_HEADER: a C++ header holding the reply to Introspect, i.e. the description
#   without comments and without the binding's annotations.
# Every piece that is cut out must be found, so a changed description fails the build here
# instead of yielding a table or a reply that silently differs from it.

foreach(variable INTERFACE_XML BINDING_XML INTROSPECTION_HEADER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "derive_interface_files: ${variable} is not set")
  endif()
endforeach()

file(READ "${INTERFACE_XML}" description)

# Removes every span from `opening` up to and including the next `closing`, plus the line break
# that follows it; fails when there is none.
function(cut_spans text opening closing out_var)
  string(FIND "${text}" "${opening}" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "derive_interface_files: no '${opening}' in ${INTERFACE_XML}")
  endif()
  set(result "")
  while(NOT start EQUAL -1)
    string(SUBSTRING "${text}" 0 ${start} before)
    string(SUBSTRING "${text}" ${start} -1 rest)
    string(FIND "${rest}" "${closing}" end)
    if(end EQUAL -1)
      message(FATAL_ERROR "derive_interface_files: '${opening}' without '${closing}'")
    endif()
    string(LENGTH "${closing}" closing_length)
    math(EXPR after "${end} + ${closing_length}")
    string(SUBSTRING "${rest}" ${after} -1 text)
    string(REGEX REPLACE "^[ \t]*\n" "" text "${text}")
    string(REGEX REPLACE "[ \t]+$" "" before "${before}")
    string(APPEND result "${before}")
    string(FIND "${text}" "${opening}" start)
  endwhile()
  set(${out_var} "${result}${text}" PARENT_SCOPE)
endfunction()

# Removes every whole line that matches `line_regex`; fails when none does.
function(cut_lines text line_regex out_var)
  string(REGEX MATCH "${line_regex}" found "${text}")
  if(found STREQUAL "")
    message(FATAL_ERROR "derive_interface_files: no line matching '${line_regex}'")
  endif()
  string(REGEX REPLACE "[ \t]*${line_regex}[ \t]*\n" "" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

set(property_line "<property [^>]*/>")
set(binding_annotation_line "<annotation name=\"org\\.freedesktop\\.DBus\\.GLib\\.[^>]*/>")

cut_spans("${description}" "<interface name=\"org.freedesktop.DBus.Introspectable\">"
          "</interface>" binding)
cut_lines("${binding}" "${property_line}" binding)
file(WRITE "${BINDING_XML}" "${binding}")

cut_spans("${description}" "<!--" "-->" reply)
cut_lines("${reply}" "${binding_annotation_line}" reply)
string(FIND "${reply}" ")xml\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "derive_interface_files: the description contains the raw string's end")
endif()
file(WRITE "${INTROSPECTION_HEADER}"
     "/* Generated at build time from kesa-device.xml by derive_interface_files.cmake. */\n"
     "#pragma once\n\n"
     "namespace kesa {\n\n"
     "/* The reply to Introspect on the transmitter object. */\n"
     "inline constexpr char kTransmitterIntrospection[] = R\"xml(${reply})xml\";\n\n"
     "} // namespace kesa\n")
