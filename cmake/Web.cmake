# The game as a web page (emscripten): game.js, game.wasm and game.data (the pack) with
# index.html, and copies of scripts/ and tests/runner/ so that the page can fetch scenario
# scripts, all in ${TILKO_WEB_SITE}. Included from the top-level CMakeLists.txt.

set(TILKO_WEB_ASSETS "" CACHE PATH "The placeholder pack to preload (a native build's assets folder)")
set(TILKO_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the page is assembled")
if(NOT IS_DIRECTORY "${TILKO_WEB_ASSETS}")
  message(FATAL_ERROR "TILKO_WEB_ASSETS must name the generated pack of a native build (build/assets): ${TILKO_WEB_ASSETS}")
endif()

add_executable(tilkoland runner/WebMain.cpp)
target_link_libraries(tilkoland PRIVATE runner)
set_target_properties(tilkoland PROPERTIES OUTPUT_NAME game SUFFIX ".js"
                                            RUNTIME_OUTPUT_DIRECTORY "${TILKO_WEB_SITE}")
target_link_options(tilkoland PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']"
  # SDL's Web Audio backend resumes the browser's audio on the first touch with these.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json"
  "SHELL:--preload-file ${TILKO_WEB_ASSETS}@/assets"
  "SHELL:--exclude-file *.log")
# The pack is part of the link: a regenerated pack makes a new game.data.
file(GLOB_RECURSE web_pack CONFIGURE_DEPENDS "${TILKO_WEB_ASSETS}/*")
set_property(TARGET tilkoland APPEND PROPERTY LINK_DEPENDS ${web_pack})

# The page itself and the scenario scripts it can fetch, brought up to date at every build.
add_custom_target(page_files ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/index.html ${TILKO_WEB_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/scripts ${TILKO_WEB_SITE}/scripts
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/tests/runner ${TILKO_WEB_SITE}/tests/runner
  COMMENT "Assembling the page in ${TILKO_WEB_SITE}")
add_dependencies(tilkoland page_files)

# The span filler's test, compiled to WebAssembly and run under node: its 128-bit path is
# WebAssembly's SIMD here, held to the same bytes as the plain path.
if(TILKO_BUILD_TESTS AND EXISTS /usr/src/googletest/CMakeLists.txt)
  enable_testing()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_executable(affine_fill_test tests/engine/affine_fill_test.cpp)
  target_include_directories(affine_fill_test PRIVATE engine/src)
  target_link_libraries(affine_fill_test PRIVATE eng GTest::gtest_main PkgConfig::PIXMAN)
  target_link_options(affine_fill_test PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1)
  find_program(NODE_EXECUTABLE node REQUIRED)
  # This emscripten loads its WebAssembly through fetch wherever there is one; node's own
  # fetch takes no file paths, so node runs without it.
  add_test(NAME affine_fill_wasm COMMAND ${NODE_EXECUTABLE} --no-experimental-fetch $<TARGET_FILE:affine_fill_test>)

  # The page in a real browser (headless Chromium over the DevTools protocol), against the
  # desktop binary of the native build; Debian's Python has the DevTools client.
  set(TILKO_NATIVE_BINARY "" CACHE FILEPATH "The native build's tilkoland, whose traces the page must match")
  find_program(TILKO_WEB_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(TILKO_NATIVE_BINARY AND TILKO_WEB_PYTHON)
    add_test(NAME page_in_browser
             COMMAND ${TILKO_WEB_PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/page_test.py ${TILKO_WEB_SITE} ${TILKO_NATIVE_BINARY})
    set_tests_properties(page_in_browser PROPERTIES TIMEOUT 900 SKIP_REGULAR_EXPRESSION "skipped 'Chromium is not installed")
  endif()
endif()
