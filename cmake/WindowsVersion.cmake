# kagiroku_version_resource(OUT FILE_NAME INTERNAL_NAME TYPE DESCRIPTION)
#
# Configures resources/Version.rc.in for one Windows file into OUT: the version
# information that Explorer shows, from the project's version. TYPE is VFT_APP
# or VFT_DLL.
set(KAGIROKU_COPYRIGHT "Copyright (C) 2026 KagiRoku developers. MIT License.")

function(kagiroku_version_resource out file_name internal_name type description)
  set(KAGIROKU_FILE_NAME ${file_name})
  set(KAGIROKU_INTERNAL_NAME ${internal_name})
  set(KAGIROKU_FILE_TYPE ${type})
  set(KAGIROKU_FILE_DESCRIPTION ${description})
  configure_file(${PROJECT_SOURCE_DIR}/resources/Version.rc.in ${out} @ONLY)
endfunction()
