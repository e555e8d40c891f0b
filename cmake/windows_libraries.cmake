# The libraries of the Windows build, cross-built here from Debian's sources, the targets that the
# Windows program links, and the tests under Wine.
enable_language(C)

# ---- brotli, from the sources that scripts/install fetches with `apt-get source brotli` ----
set(QUILLMERE_BROTLI_SOURCE_DIR "/var/cache/quillmere/brotli" CACHE PATH "brotli's sources (Debian's)")
if(NOT EXISTS "${QUILLMERE_BROTLI_SOURCE_DIR}/c/include/brotli/decode.h")
  message(FATAL_ERROR "no brotli sources in ${QUILLMERE_BROTLI_SOURCE_DIR}: run scripts/install "
                      "(or set QUILLMERE_BROTLI_SOURCE_DIR to an unpacked `apt-get source brotli`)")
endif()
# The encoder too, which only tests use (a program that calls no encoder function links none of it).
file(GLOB BROTLI_SOURCES "${QUILLMERE_BROTLI_SOURCE_DIR}/c/common/*.c" "${QUILLMERE_BROTLI_SOURCE_DIR}/c/dec/*.c"
                         "${QUILLMERE_BROTLI_SOURCE_DIR}/c/enc/*.c")
add_library(quillmere_brotli STATIC ${BROTLI_SOURCES})
target_include_directories(quillmere_brotli PUBLIC "${QUILLMERE_BROTLI_SOURCE_DIR}/c/include")
target_compile_options(quillmere_brotli PRIVATE -w)  # not our code

# ---- nlohmann-json: header-only; Debian's headers, seen alone (not the rest of /usr/include) ----
set(NLOHMANN_INCLUDE_DIR "${CMAKE_BINARY_DIR}/third_party_include")
file(MAKE_DIRECTORY "${NLOHMANN_INCLUDE_DIR}")
file(CREATE_LINK /usr/include/nlohmann "${NLOHMANN_INCLUDE_DIR}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${NLOHMANN_INCLUDE_DIR}")

# ---- GoogleTest, from Debian's googletest sources ----
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

# ---- Targets for the Windows program itself (host/win32/) ----
# quillmere_windows_program: what a Windows GUI executable of ours links beyond the host core: the
# Unicode entry point wWinMain (-municode), the GUI subsystem (-mwindows) and the system libraries
# the shell uses. The static linking of every executable comes from the toolchain file.
add_library(quillmere_windows_program INTERFACE)
target_link_options(quillmere_windows_program INTERFACE -municode -mwindows)
target_link_libraries(quillmere_windows_program INTERFACE ole32 oleaut32 uuid shlwapi shell32 comctl32)

# ---- Tests under Wine ----
# Every test of this build runs its executable under Wine, in one prefix that the fixture
# "wine_prefix" makes fresh at the start of a test run (making one takes about 20 s) and stops at its
# end. quillmere_wine_test(<name> <target> [arguments...]) adds the test "windows_<name>".
set(QUILLMERE_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "the Wine prefix of a test run")
set(QUILLMERE_WINE_RUN "${CMAKE_SOURCE_DIR}/tests/wine/run_under_wine.sh")
set(QUILLMERE_WINE_PREFIX_SCRIPT "${CMAKE_SOURCE_DIR}/tests/wine/prefix.sh")

add_test(NAME windows_wine_prefix_create COMMAND "${QUILLMERE_WINE_PREFIX_SCRIPT}" create "${QUILLMERE_WINE_PREFIX}")
add_test(NAME windows_wine_prefix_stop COMMAND "${QUILLMERE_WINE_PREFIX_SCRIPT}" stop "${QUILLMERE_WINE_PREFIX}")
# Making a prefix takes minutes on a busy machine.
set_tests_properties(windows_wine_prefix_create PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 600)
set_tests_properties(windows_wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine_prefix TIMEOUT 60)

function(quillmere_wine_test name target)
  add_test(NAME windows_${name} COMMAND "${QUILLMERE_WINE_RUN}" "$<TARGET_FILE:${target}>" ${ARGN})
  # One Wine program at a time (see host/win32/CMakeLists.txt: the prefix's wineserver and desktop are
  # shared, and a desktop started without a display leaves later windows unseen).
  set_tests_properties(windows_${name} PROPERTIES
      FIXTURES_REQUIRED wine_prefix
      RESOURCE_LOCK wine_desktop
      ENVIRONMENT "WINEPREFIX=${QUILLMERE_WINE_PREFIX}"
      TIMEOUT 600)
endfunction()
