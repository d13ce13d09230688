include(CMakePackageConfigHelpers)
install(TARGETS ${KORRIN_EXPORTED_TARGETS} EXPORT KorrinTargets
  ARCHIVE DESTINATION lib LIBRARY DESTINATION lib RUNTIME DESTINATION bin)
install(EXPORT KorrinTargets NAMESPACE Korrin:: DESTINATION lib/cmake/Korrin)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KorrinConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/KorrinConfig.cmake INSTALL_DESTINATION lib/cmake/Korrin)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/KorrinConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KorrinConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/KorrinConfigVersion.cmake
  DESTINATION lib/cmake/Korrin)
