# How every source is compiled, and where the results go.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 99)
set(CMAKE_C_EXTENSIONS OFF)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Werror -Wno-missing-field-initializers)

# Stored fingerprints must not depend on the machine, so no multiply and add are ever fused.
# The other two options change no result; they let loops with roots and branches vectorise.
add_compile_options(-ffp-contract=off -fno-math-errno -fno-trapping-math)

# Exceptions and failures carry the name of their source file, but not the folder it was built in.
# Where two maps fit, the later one holds.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/src/qelt/qelt_fingerprint/=)

if(WIN32)
    # Each library carries its own C++ runtime and zlib.
    add_link_options(-static)
    set(ZLIB_USE_STATIC_LIBS ON)
endif()

if(ZPSDK_SANITIZERS)
    add_compile_options(-fsanitize=${ZPSDK_SANITIZERS} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${ZPSDK_SANITIZERS})
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

if(ZPSDK_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
