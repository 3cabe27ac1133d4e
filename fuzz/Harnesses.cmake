# The fuzz harnesses, for both their libFuzzer build (fuzz/CMakeLists.txt) and
# their replay over the checked-in inputs in every native test build
# (tests/fuzz/CMakeLists.txt). Each harness is fuzz/corpus/<name>/ plus:
#   KAGIROKU_FUZZ_<name>_SOURCES   its sources (the entry LLVMFuzzerTestOneInput)
#   KAGIROKU_FUZZ_<name>_LIBS      the libraries under test
set(fuzz_dir ${CMAKE_CURRENT_LIST_DIR})
set(stub_dir ${PROJECT_SOURCE_DIR}/stub)
set(support ${fuzz_dir}/FuzzSupport.cpp)

set(KAGIROKU_FUZZ_HARNESSES container_probe container_decrypt sealed_stream stub settings
    lha_header lha_decode lha_extract unlha_command_line)

set(KAGIROKU_FUZZ_container_probe_SOURCES ${fuzz_dir}/ContainerProbeFuzz.cpp ${support})
set(KAGIROKU_FUZZ_container_probe_LIBS kagiroku_engine)

set(KAGIROKU_FUZZ_container_decrypt_SOURCES ${fuzz_dir}/ContainerDecryptFuzz.cpp ${support})
set(KAGIROKU_FUZZ_container_decrypt_LIBS kagiroku_engine)

# Format 2: the stream reader with the key given (scrypt once per process).
set(KAGIROKU_FUZZ_sealed_stream_SOURCES ${fuzz_dir}/SealedStreamFuzz.cpp ${support})
set(KAGIROKU_FUZZ_sealed_stream_LIBS kagiroku_engine_testing)

# The stub's logic with the harness's own platform in place of the POSIX one,
# built as the MS-DOS part is (format 2 refused).
set(KAGIROKU_FUZZ_stub_SOURCES ${fuzz_dir}/StubFuzz.c
    ${stub_dir}/StubMain.c ${stub_dir}/StubIo.c ${stub_dir}/StubCipher.c ${stub_dir}/StubNames.c ${stub_dir}/StubOutput.c
    ${PROJECT_SOURCE_DIR}/engine/format/StoredName.c ${PROJECT_SOURCE_DIR}/engine/format/ImageBounds.c)
set_source_files_properties(${KAGIROKU_FUZZ_stub_SOURCES} PROPERTIES
  COMPILE_DEFINITIONS "STUB_NO_FORMAT2;STUB_VERSION=${PROJECT_VERSION}")
set(KAGIROKU_FUZZ_stub_LIBS "")

set(KAGIROKU_FUZZ_settings_SOURCES ${fuzz_dir}/SettingsFuzz.cpp ${support})
set(KAGIROKU_FUZZ_settings_LIBS kagiroku_settings)

# The LHA library's codec: header reader, decoders, extraction, command line.
foreach(name lha_header lha_decode lha_extract unlha_command_line)
  set(KAGIROKU_FUZZ_${name}_LIBS kagiroku_lha_codec)
endforeach()
set(KAGIROKU_FUZZ_lha_header_SOURCES ${fuzz_dir}/LhaHeaderFuzz.cpp ${support})
set(KAGIROKU_FUZZ_lha_decode_SOURCES ${fuzz_dir}/LhaDecodeFuzz.cpp ${support})
set(KAGIROKU_FUZZ_lha_extract_SOURCES ${fuzz_dir}/LhaExtractFuzz.cpp ${support})
set(KAGIROKU_FUZZ_unlha_command_line_SOURCES ${fuzz_dir}/UnlhaCommandLineFuzz.cpp ${support})

# kagiroku_each_fuzz_harness(<command>) calls <command>(name "sources" "libs")
# for every harness whose libraries this build has.
function(kagiroku_each_fuzz_harness command)
  foreach(name IN LISTS KAGIROKU_FUZZ_HARNESSES)
    set(present TRUE)
    foreach(lib IN LISTS KAGIROKU_FUZZ_${name}_LIBS)
      if(NOT TARGET ${lib})
        set(present FALSE)
      endif()
    endforeach()
    if(present)
      cmake_language(CALL ${command} ${name} "${KAGIROKU_FUZZ_${name}_SOURCES}"
                     "${KAGIROKU_FUZZ_${name}_LIBS}")
    endif()
  endforeach()
endfunction()
