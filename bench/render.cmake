korrin_bench(bench_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/render/frame_bench.cpp LIBS korrin_platform_render)
