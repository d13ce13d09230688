# `cmake --install` puts the libraries, their headers and a package configuration under the prefix;
# another project then uses them with find_package(Korrin) and Korrin::<target>.
#
# The libraries are static, so their users link what the libraries link privately (Bullet, SDL2,
# libepoxy, stb, OpenAL, Threads; nlohmann_json as a usage requirement): KorrinConfig.cmake finds
# each of those for the targets this build has.
include(CMakePackageConfigHelpers)
set(KORRIN_CONFIG_HAS_PHYSICS OFF)
set(KORRIN_CONFIG_HAS_RENDER OFF)
set(KORRIN_CONFIG_HAS_AUDIO OFF)
set(KORRIN_CONFIG_HAS_GAME OFF)
foreach(part PHYSICS:korrin_platform_physics RENDER:korrin_platform_render AUDIO:korrin_platform_audio GAME:korrin_game)
  string(REPLACE ":" ";" part "${part}")
  list(GET part 0 flag)
  list(GET part 1 target)
  if(TARGET ${target})
    set(KORRIN_CONFIG_HAS_${flag} ON)
  endif()
endforeach()

install(TARGETS ${KORRIN_EXPORTED_TARGETS} EXPORT KorrinTargets
  ARCHIVE DESTINATION lib LIBRARY DESTINATION lib RUNTIME DESTINATION bin)
install(EXPORT KorrinTargets NAMESPACE Korrin:: DESTINATION lib/cmake/Korrin)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KorrinConfig.cmake.in
  ${CMAKE_BINARY_DIR}/KorrinConfig.cmake INSTALL_DESTINATION lib/cmake/Korrin)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KorrinConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KorrinConfig.cmake ${CMAKE_BINARY_DIR}/KorrinConfigVersion.cmake
  DESTINATION lib/cmake/Korrin)
