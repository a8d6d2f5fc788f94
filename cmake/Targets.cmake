# One folder is one target: it is made of the folder's sources and links only what it names.

macro(zpsdk_add_folders)
    foreach(folder ${ARGN})
        add_subdirectory(${folder})
    endforeach()
endmacro()

# zpsdk_library(<name> [LINKS <target>...])
function(zpsdk_library name)
    cmake_parse_arguments(arg "" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h)
    add_library(${name} STATIC ${sources})
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${arg_LINKS})
endfunction()

# zpsdk_shared_library(<name> <DLL name> [<source>...])
#
# One of the two libraries that are shipped. The folder's exports.def and exports.map say what it
# exports on Windows and elsewhere.
function(zpsdk_shared_library name dll_name)
    add_library(${name} SHARED ${ARGN})
    set_target_properties(${name} PROPERTIES
        VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    if(WIN32)
        target_sources(${name} PRIVATE exports.def)
        set_target_properties(${name} PROPERTIES PREFIX "" RUNTIME_OUTPUT_NAME ${dll_name})
        # MinGW links the .dll.a that the linker makes; MSVC wants a .lib named after the DLL.
        # dlltool names the members after the path it is given, so it is given no folder.
        add_custom_command(TARGET ${name} POST_BUILD
            COMMAND ${CMAKE_DLLTOOL} -d ${CMAKE_CURRENT_SOURCE_DIR}/exports.def -D ${dll_name}.dll
                    -l ${dll_name}.lib
            WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:${name}>
            VERBATIM)
    else()
        set(exports ${CMAKE_CURRENT_SOURCE_DIR}/exports.map)
        target_link_options(${name} PRIVATE LINKER:--version-script=${exports})
        set_target_properties(${name} PROPERTIES LINK_DEPENDS ${exports})
    endif()
endfunction()

# zpsdk_test(<name> [THREADS] [SOURCES <file>...] [LINKS <target>...])
#
# THREADS marks a program that starts threads; those also run under ThreadSanitizer.
function(zpsdk_test name)
    cmake_parse_arguments(arg "THREADS" "" "SOURCES;LINKS" ${ARGN})
    if(ZPSDK_SANITIZERS STREQUAL "thread" AND NOT arg_THREADS)
        return()
    endif()
    if(NOT arg_SOURCES)
        file(GLOB arg_SOURCES CONFIGURE_DEPENDS *.cpp *.h)
    endif()
    add_executable(${name} ${arg_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin/tests)
    target_link_libraries(${name} PRIVATE ${arg_LINKS} test_signals GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    add_dependencies(all_tests ${name})
endfunction()
