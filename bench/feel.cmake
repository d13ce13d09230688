# A rendered 60-block level, aiming and with every effect going, against the 60 Hz frame.
if(TARGET korrin_game)
  korrin_bench(bench_level_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/feel/level_frame_bench.cpp LIBS korrin_game)
endif()
