# The web build: emscripten's toolchain, the libraries web/deps built (SDL2, Bullet, stb,
# googletest) and node to run the test programs.
#   cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=web/toolchain.cmake
if(NOT DEFINED KORRIN_WEB_DEPS)
  if(DEFINED ENV{KORRIN_WEB_DEPS})
    set(KORRIN_WEB_DEPS $ENV{KORRIN_WEB_DEPS})
  else()
    get_filename_component(KORRIN_WEB_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build-web/deps/prefix ABSOLUTE)
  endif()
endif()
set(ENV{KORRIN_WEB_DEPS} ${KORRIN_WEB_DEPS})  # seen again by try_compile's own run of this file
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/node-run CACHE FILEPATH "Runs web programs under node")

if(NOT DEFINED ENV{EMSCRIPTEN})
  set(ENV{EMSCRIPTEN} /usr/share/emscripten)
endif()
include($ENV{EMSCRIPTEN}/cmake/Modules/Platform/Emscripten.cmake)

# Ahead of the sysroot, whose SDL2 package would fetch its port from the network.
list(PREPEND CMAKE_FIND_ROOT_PATH ${KORRIN_WEB_DEPS})
list(APPEND CMAKE_PREFIX_PATH ${KORRIN_WEB_DEPS})
set(ENV{PKG_CONFIG_LIBDIR} ${KORRIN_WEB_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# C++ exceptions are caught (the frame loop guards every hook); the heap grows as levels load.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sALLOW_MEMORY_GROWTH=1")

# The page has one thread: libc's pthread functions are there, threads are not started (the
# analytics writes inline), so Threads::Threads links nothing.
set(CMAKE_HAVE_LIBC_PTHREAD TRUE CACHE BOOL "libc has the pthread functions")

# emcc runs node at link time; Debian's acorn, which it needs, sits outside that node's own path.
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
