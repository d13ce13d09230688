korrin_bench(bench_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/ui_frame_bench.cpp LIBS korrin_platform_ui)
