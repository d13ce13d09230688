# Shared settings for every target of the project. The compile flags hold inside this build only:
# the installed package leaves its users' flags alone. A sanitized build's users must link the
# sanitizer runtimes, so the link flags are exported.
add_library(korrin_warnings INTERFACE)
target_compile_options(korrin_warnings INTERFACE $<BUILD_INTERFACE:-Wall -Wextra>)
if(KORRIN_SANITIZE)
  target_compile_options(korrin_warnings INTERFACE
    $<BUILD_INTERFACE:-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined>)
  target_link_options(korrin_warnings INTERFACE -fsanitize=address,undefined)
  # GCC's may-be-uninitialized analysis misfires on instrumented code (std::regex's states).
  target_compile_options(korrin_warnings INTERFACE $<BUILD_INTERFACE:$<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>>)
  # Every program of this build gets the sanitizers' run-time settings compiled in.
  target_sources(korrin_warnings INTERFACE
    $<BUILD_INTERFACE:$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp>>)
endif()
set(KORRIN_EXPORTED_TARGETS korrin_warnings CACHE INTERNAL "")

# korrin_library(<target> [DEPS ...] [PRIVATE_DEPS ...])
# A library made of ./src/*.cpp with public headers under ./include.
function(korrin_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/include/*.hpp)
  add_library(${name} ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:include>)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} korrin_warnings PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  set(KORRIN_EXPORTED_TARGETS ${KORRIN_EXPORTED_TARGETS} ${name} CACHE INTERNAL "")
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ DESTINATION include)
endfunction()
