# The tween update against Debian's libtweeny (header-only peer) and a plain struct-of-arrays loop.
# The benchmark drives the library's internal pool directly for sizes beyond the id range.
korrin_bench(bench_tween SOURCES ${CMAKE_CURRENT_LIST_DIR}/tween/tween_bench.cpp LIBS korrin_platform_tween)
target_include_directories(bench_tween PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../platform/tween/src)
