# Spline, follower, deformer and shape costs against plain loops doing the same work, in the same run.
korrin_bench(bench_packages SOURCES ${CMAKE_CURRENT_LIST_DIR}/packages/packages_bench.cpp
  LIBS korrin_platform_spline korrin_pkg_deformers korrin_pkg_shapes)
