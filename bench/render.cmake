korrin_bench(bench_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/render/frame_bench.cpp LIBS korrin_platform_render)
if(TARGET korrin_game)
  korrin_bench(bench_level_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/render/level_window_bench.cpp LIBS korrin_game)
endif()
