# What `cmake --install` puts under the prefix for a host program: the shared library, its
# header, a CMake package (find_package(vendrakol) gives the target vendrakol::vendrakol), a
# pkg-config file and the message file veltra.err (share/vendrakol), which the open needs
# beside the support database. Nothing else of the build (the layers' archives, the fixture
# builder, the tests) is installed: the shared library holds the whole library.
include(CMakePackageConfigHelpers)

set(VENDRAKOL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vendrakol)

install(TARGETS vendrakol EXPORT vendrakolTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vendrakol.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/veltra.err
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vendrakol)

install(EXPORT vendrakolTargets NAMESPACE vendrakol:: DESTINATION ${VENDRAKOL_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vendrakolConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/vendrakolConfig.cmake INSTALL_DESTINATION ${VENDRAKOL_CMAKE_DIR})
# Below 1.0 a minor step may change the exported calls (it changes the SONAME), so a request
# for 0.1 is met by 0.1.x only; from 1.0 on, by any later version of the same major number.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(version_compatibility SameMinorVersion)
else()
  set(version_compatibility SameMajorVersion)
endif()
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/vendrakolConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY ${version_compatibility})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vendrakolConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/vendrakolConfigVersion.cmake
        DESTINATION ${VENDRAKOL_CMAKE_DIR})

# The pkg-config file; its paths are relative to the file, so an installed tree may be moved.
file(RELATIVE_PATH pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/vendrakol.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vendrakol.pc
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vendrakol.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
