# What `cmake --install` gives. The installed tree can be moved as a whole.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set_target_properties(zpsdk_headers PROPERTIES EXPORT_NAME headers)
set_target_properties(zpsdk_manager PROPERTIES EXPORT_NAME manager)
set_target_properties(zpsdk_dsp PROPERTIES EXPORT_NAME dsp INSTALL_RPATH $ORIGIN)
install(TARGETS zpsdk_headers zpsdk_manager zpsdk_dsp EXPORT zpsdk
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/zpsdk TYPE INCLUDE)
if(WIN32)
    install(FILES $<TARGET_LINKER_FILE_DIR:zpsdk_dsp>/zpsdk_dsp.lib
                  $<TARGET_LINKER_FILE_DIR:zpsdk_manager>/ZPSDK_MANAGER.lib TYPE LIB)
endif()

if(TARGET zpdsp)
    file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(zpdsp PROPERTIES INSTALL_RPATH $ORIGIN/${bin_to_lib})
    install(TARGETS zpdsp)
endif()

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zpsdk_dsp)
install(EXPORT zpsdk NAMESPACE zpsdk:: FILE zpsdk_dspConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(zpsdk_dspConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zpsdk_dspConfigVersion.cmake DESTINATION ${package_dir})

file(RELATIVE_PATH lib_to_include ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/zpsdk_dsp.pc.in zpsdk_dsp.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zpsdk_dsp.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
