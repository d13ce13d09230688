korrin_bench(bench_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/frame_loop_bench.cpp LIBS korrin_platform_core)
