# Flags every build of the tree takes, beside the warnings.
#
# The same bytes from the same commit: no path of the machine that built them
# (source and build folders become "." in file names, assertions and debug
# information) and, on Windows, no link time in the PE header. Together with a
# fixed SOURCE_DATE_EPOCH for the packing (scripts/dist.sh), two clean builds of
# a commit give identical artefacts; scripts/reproduce.sh checks that.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)
file(RELATIVE_PATH build_from_source ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
if(build_from_source MATCHES "^\\.\\.")
  # A build folder outside the tree gets a fixed name of its own.
  add_compile_options(-ffile-prefix-map=${CMAKE_BINARY_DIR}=./build)
endif()
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
  return()
endif()

# Linux: hardened as Debian builds its packages (what hardening-check and
# lintian look for): stack protector, stack clash protection, control-flow
# protection, checked libc calls where the size is known, a position-
# independent program, and relocations read-only after start-up with every
# symbol bound at load (full RELRO, BIND_NOW). The checked calls need an
# optimising build and clash with the sanitizers' own interceptors.
include(CheckPIESupported)
check_pie_supported()
add_compile_options(-fstack-protector-strong -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
  add_compile_options(-fcf-protection)
endif()
if(NOT KAGIROKU_SANITIZE)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
