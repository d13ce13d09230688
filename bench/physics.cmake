# The physics layer against direct Bullet calls in the same run.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
korrin_bench(bench_physics SOURCES ${CMAKE_CURRENT_LIST_DIR}/physics/physics_bench.cpp
  LIBS korrin_platform_physics PkgConfig::BULLET)
