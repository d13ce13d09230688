# The korrin page: korrin.html (web/shell.html with a loading bar), korrin.js, korrin.wasm and
# korrin.data, which holds the fonts at the paths the renderer opens. The data folder lives in
# the browser's storage (IndexedDB), mounted before main runs (web/pre.js).
set(korrin_fonts /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set(korrin_page_flags
  "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/web/shell.html"
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js"
  -lidbfs.js
  -sENVIRONMENT=web
  -sMINIFY_HTML=0
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS]
  -sFORCE_FILESYSTEM=1)
foreach(font ${korrin_fonts})
  list(APPEND korrin_page_flags "SHELL:--preload-file ${font}@${font}")  # SHELL: kept when repeated
endforeach()
target_link_options(korrin PRIVATE ${korrin_page_flags})
set_target_properties(korrin PROPERTIES SUFFIX ".html"
  LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/shell.html;${PROJECT_SOURCE_DIR}/web/pre.js;${korrin_fonts}")
