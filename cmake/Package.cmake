# The Linux package: the documents installed beside the program, and the .deb
# that CPack makes from the install (`cpack -G DEB` in the build folder). The
# package's binaries are stripped; their debug information goes into a
# kagiroku-dbgsym .ddeb beside it.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

set(KAGIROKU_PACKAGE_CONTACT "KagiRoku developers <kagiroku@example.org>"
    CACHE STRING "The package's maintainer, as \"name <address>\"")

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
include(CPack)

if(KAGIROKU_TESTS)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/package ${PROJECT_BINARY_DIR}/tests/package)
endif()
