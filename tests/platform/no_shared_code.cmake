# Fails if an object file offers the linker any code: as a weak or a global symbol, it could take the
# place of the baseline's copy. Takes NM and OBJECTS.
execute_process(COMMAND ${NM} --demangle --defined-only --extern-only ${OBJECTS}
                OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL " [TW] [^\n]+" shared "${symbols}")
if(shared)
    message(FATAL_ERROR "A wide CPU path shares code (see src/platform/kernels/simd.h): ${shared}")
endif()
