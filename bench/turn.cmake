# One aiming frame of a level against the bare chain of sweeps its preview makes, in the same run.
if(TARGET korrin_game)
  korrin_bench(bench_turn SOURCES ${CMAKE_CURRENT_LIST_DIR}/turn/aim_frame_bench.cpp LIBS korrin_game)
endif()
