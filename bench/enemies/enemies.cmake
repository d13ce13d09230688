# Whole turns of a level headless against real time.
korrin_bench(bench_enemies SOURCES ${CMAKE_CURRENT_LIST_DIR}/turn_bench.cpp LIBS korrin_game)
