# The Windows program, cross-built from this same source tree into build/windows/ once this build has
# made what the Windows build reuses: the asset table's sources and the window emblem (made by tools
# of this build) and the compiled Windows resources (the object the Linux tests check). The Windows
# build's tests run under Wine and are part of this build's CTest run (their names start "windows_").
include(ExternalProject)

set(QUILLMERE_WINDOWS_BUILD_DIR "${CMAKE_BINARY_DIR}/windows")
ExternalProject_Add(quillmere_windows
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${QUILLMERE_WINDOWS_BUILD_DIR}"
    CMAKE_ARGS
        "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake"
        "-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}"
        "-DQUILLMERE_ASSET_TABLE_SOURCE=${QUILLMERE_ASSET_TABLE_SOURCE}"
        "-DQUILLMERE_WINDOW_EMBLEM_SOURCE=${QUILLMERE_WINDOW_EMBLEM_SOURCE}"
        "-DQUILLMERE_RESOURCE_OBJECT=${QUILLMERE_RESOURCE_OBJECT}"
        "-DQUILLMERE_SITE_DIR=${QUILLMERE_SITE_DIR}"
        "-DQUILLMERE_NODE_MODULES=${QUILLMERE_NODE_MODULES}"
        "-DQUILLMERE_WINE_PREFIX=${CMAKE_BINARY_DIR}/wine-prefix"
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    DEPENDS site window_emblem_source quillmere_windows_resources)

# CTest reads this file when it runs, after the Windows build has written its own test list.
set(WINDOWS_TESTS_FILE "${CMAKE_BINARY_DIR}/windows_tests.cmake")
file(WRITE "${WINDOWS_TESTS_FILE}"
     "if(EXISTS \"${QUILLMERE_WINDOWS_BUILD_DIR}/CTestTestfile.cmake\")\n"
     "  subdirs(\"${QUILLMERE_WINDOWS_BUILD_DIR}\")\n"
     "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${WINDOWS_TESTS_FILE}")
