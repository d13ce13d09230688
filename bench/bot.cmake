# The bot's choice of an aim on the 60-block level against the previews it runs and a 60 Hz frame.
if(TARGET korrin_game)
  korrin_bench(bench_bot SOURCES ${CMAKE_CURRENT_LIST_DIR}/bot/bot_choice_bench.cpp LIBS korrin_game)
endif()
