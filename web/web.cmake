# The web page, built with emscripten (scripts/web.sh):
#   emcmake cmake -S . -B build-web -DDORNEL_WEB=ON && cmake --build build-web
# makes build-web/site/: index.html, dornel-jspi.js (emscripten's loader, a
# factory of program instances, followed by the page's script web/page.js)
# and dornel-jspi.wasm, and the same as dornel.js and dornel.wasm built with
# ASYNCIFY for browsers without WebAssembly.Suspending. The host is the native
# one with the page's front end (src/host/web) in place of the window, and no
# libpng (screenshots are refused; the page reads its canvas instead).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "DORNEL_WEB builds with emscripten: configure with emcmake cmake")
endif()

file(GLOB WEB_HOST_SOURCES CONFIGURE_DEPENDS src/host/*.cpp src/host/web/*.cpp)
list(REMOVE_ITEM WEB_HOST_SOURCES ${CMAKE_SOURCE_DIR}/src/host/main.cpp ${CMAKE_SOURCE_DIR}/src/host/sdl_front.cpp
     ${CMAKE_SOURCE_DIR}/src/host/window_main.cpp ${CMAKE_SOURCE_DIR}/src/host/png_out.cpp)

set(WEB_SITE ${CMAKE_BINARY_DIR}/site)
add_library(dornel_web_host OBJECT ${WEB_HOST_SOURCES})
target_link_libraries(dornel_web_host PUBLIC dornel_program)
# Two builds of the same objects (index.html loads one):
# dornel: the program waits for keys in loops of its own, and ASYNCIFY lets
#   it sleep at its input checks, so that the page runs meanwhile;
# dornel-jspi: for browsers that suspend WebAssembly themselves
#   (WebAssembly.Suspending): no ASYNCIFY, the program's code as compiled,
#   smaller and faster.
# The optimizer inlines a function called from one place only up to 100 units
# of size (not without limit): the browser compiles each function the first
# time it runs, and one huge function (the host's start with its option
# parsing, batch and info runs folded in, then instrumented for ASYNCIFY)
# took it over 60 ms before the program began; functions never called on
# the page (batch, info) are never compiled. The files live in memory.
set(WEB_LINK_OPTIONS
  -sBINARYEN_EXTRA_PASSES=-ocimfs=100
  -sEXIT_RUNTIME=1 -sINVOKE_RUN=0 -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createDornel
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=5242880
  -sEXPORTED_FUNCTIONS=_main,_web_snapshot,_web_add_keys,_web_drive_changed,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,UTF8ToString,stringToUTF8,lengthBytesUTF8
  --extern-post-js ${CMAKE_SOURCE_DIR}/web/page.js)
foreach(build dornel dornel-jspi)
  add_executable(${build} $<TARGET_OBJECTS:dornel_web_host>)
  target_link_libraries(${build} PRIVATE dornel_program)
  set_target_properties(${build} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${WEB_SITE})
  target_link_options(${build} PRIVATE ${WEB_LINK_OPTIONS})
  set_property(TARGET ${build} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/page.js)
endforeach()
target_link_options(dornel PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536)

add_custom_command(OUTPUT ${WEB_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${WEB_SITE}/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html)
add_custom_target(web_page ALL DEPENDS ${WEB_SITE}/index.html)
