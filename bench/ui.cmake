korrin_bench(bench_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/ui_frame_bench.cpp LIBS korrin_platform_ui)
if(TARGET korrin_platform_render AND NOT KORRIN_UI_WITHOUT_RENDER)
  korrin_bench(bench_world_labels SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/world_labels_bench.cpp LIBS korrin_platform_ui)
endif()
