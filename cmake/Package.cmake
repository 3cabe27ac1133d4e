# The Linux package: the documents installed beside the program, and the .deb
# that CPack makes from the install (`cpack -G DEB` in the build folder). The
# package's binaries are stripped; their debug information goes into a
# kagiroku-dbgsym .ddeb beside it. It has no maintainer scripts: nothing to do
# on install or removal, so `apt remove` leaves nothing behind.
set(KAGIROKU_PACKAGE_CONTACT "KagiRoku developers <kagiroku@example.org>"
    CACHE STRING "The package's maintainer, as \"name <address>\"")

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changelog in Debian's form, its first entry the project's version; installed
# compressed, with no name or time inside.
set(deb_dir ${PROJECT_SOURCE_DIR}/cmake/deb)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${deb_dir}/changelog
             ${deb_dir}/copyright.in ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cli/words/COPYRIGHT.eff)
file(STRINGS ${deb_dir}/changelog changelog_top LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
if(NOT changelog_top MATCHES "^kagiroku \\(${version_pattern}\\) ")
  message(FATAL_ERROR "cmake/deb/changelog: the first entry is not version ${PROJECT_VERSION}: ${changelog_top}")
endif()
set(changelog_gz ${PROJECT_BINARY_DIR}/deb/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/deb
  COMMAND gzip -9nc ${deb_dir}/changelog > ${changelog_gz}
  DEPENDS ${deb_dir}/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(kagiroku_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The copyright in Debian's machine-readable form, the licence's text from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "LICENSE names no copyright holder")
endif()
set(KAGIROKU_COPYRIGHT_HOLDER ${CMAKE_MATCH_1})
string(FIND "${license}" "Permission is hereby granted" license_start)
string(SUBSTRING "${license}" ${license_start} -1 license)
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " KAGIROKU_LICENSE_TEXT " ${license}")
# The word list's notice (cli/words), as Debian's diceware ships it.
file(READ ${PROJECT_SOURCE_DIR}/cli/words/COPYRIGHT.eff words_license)
string(STRIP "${words_license}" words_license)
string(REGEX REPLACE "[ \t]+\n" "\n" words_license "${words_license}")
string(REGEX REPLACE "\n\n" "\n.\n" words_license "${words_license}")
string(REGEX REPLACE "\n\n" "\n.\n" words_license "${words_license}")
string(REPLACE "\n" "\n " KAGIROKU_WORDS_LICENSE_TEXT " ${words_license}")
configure_file(${deb_dir}/copyright.in ${PROJECT_BINARY_DIR}/deb/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/deb/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `cmake --build build --target uninstall` undoes the last install from this folder.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake ${PROJECT_BINARY_DIR}/install_manifest.txt
  COMMENT "Removing what the last install from this build folder put in place"
  VERBATIM)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kagiroku)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KAGIROKU_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "protect one file at a time with a password")
set(CPACK_PACKAGE_DESCRIPTION "KagiRoku enciphers a file into a container that also keeps the file's name,
and restores it. Containers are sealed with scrypt and AES-256-GCM (format 2,
the default); the original format of the Windows program is read and, on
request, written. Files can be compressed (LHA) first, and containers made
into self-decrypting Windows programs. Reads and writes through pipes.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The package's folders 0755, as the install's (CMakeLists.txt).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
# CPack would add a postinst and a postrm running ldconfig for any library below
# /usr/lib, though ours is private (dlopen()ed through the program's run path)
# and ld.so.cache never holds it. Naming scripts of those names stops that;
# there are no such files, so the package has no maintainer scripts (and CPack
# warns that it adds nothing).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb/no-scripts/postinst
    ${PROJECT_BINARY_DIR}/deb/no-scripts/postrm)
include(CPack)

if(KAGIROKU_TESTS)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/package ${PROJECT_BINARY_DIR}/tests/package)
endif()
