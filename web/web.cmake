# The web page, built with emscripten (scripts/web.sh):
#   emcmake cmake -S . -B build-web -DDORNEL_WEB=ON && cmake --build build-web
# makes build-web/site/: index.html, dornel.js (emscripten's loader, a
# factory of program instances, followed by the page's script web/page.js)
# and dornel.wasm. The host is the native
# one with the page's front end (src/host/web) in place of the window, and no
# libpng (screenshots are refused; the page reads its canvas instead).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "DORNEL_WEB builds with emscripten: configure with emcmake cmake")
endif()

file(GLOB WEB_HOST_SOURCES CONFIGURE_DEPENDS src/host/*.cpp src/host/web/*.cpp)
list(REMOVE_ITEM WEB_HOST_SOURCES ${CMAKE_SOURCE_DIR}/src/host/main.cpp ${CMAKE_SOURCE_DIR}/src/host/sdl_front.cpp
     ${CMAKE_SOURCE_DIR}/src/host/window_main.cpp ${CMAKE_SOURCE_DIR}/src/host/png_out.cpp)

set(WEB_SITE ${CMAKE_BINARY_DIR}/site)
add_executable(dornel ${WEB_HOST_SOURCES})
target_link_libraries(dornel PRIVATE dornel_program)
set_target_properties(dornel PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${WEB_SITE})
# The program waits for keys in loops of its own: ASYNCIFY lets it sleep at
# its input checks, so that the page runs meanwhile. Its files live in memory.
# The optimizer inlines a function called from one place only up to 100 units
# of size (not without limit): the browser compiles each function the first
# time it runs, and one huge function (the host's start with its option
# parsing, batch and info runs folded in, then instrumented for ASYNCIFY)
# took it over 60 ms before the program began; functions never called on
# the page (batch, info) are never compiled.
target_link_options(dornel PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sBINARYEN_EXTRA_PASSES=-ocimfs=100
  -sEXIT_RUNTIME=1 -sINVOKE_RUN=0 -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createDornel
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=5242880
  -sEXPORTED_FUNCTIONS=_main,_web_snapshot,_web_add_keys,_web_drive_changed,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,UTF8ToString,stringToUTF8,lengthBytesUTF8
  --extern-post-js ${CMAKE_SOURCE_DIR}/web/page.js)
set_property(TARGET dornel APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/page.js)

add_custom_command(OUTPUT ${WEB_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${WEB_SITE}/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html)
add_custom_target(web_page ALL DEPENDS ${WEB_SITE}/index.html)
