# The web build (emcmake, Debian's emcc): the game for the browser and `lodge` for node.

# Debian keeps the JSON and CLI11 headers in /usr/include beside glibc's, whose headers break
# the web compiler; a folder holding only links to the two lets them in alone.
set(LODGE_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${LODGE_WEB_INCLUDE})
foreach(dir nlohmann CLI)
  if(NOT EXISTS ${LODGE_WEB_INCLUDE}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${LODGE_WEB_INCLUDE}/${dir} SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${LODGE_WEB_INCLUDE})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${LODGE_WEB_INCLUDE})

# Smallest code, whole-program optimisation, the small allocator. No exceptions: the game's
# code reports every refusal (a scene's JSON error, a bad save) as a value, so the landing pads
# in every function and the runtime that throws were 19 KB gzip of the page's module for
# nothing; the JSON library, built so, ends the program where it would have thrown. No
# run-time type information: behaviours are told apart by the registry's type tags
# (engine/registry.hpp), and the compiler's type names were a third of the module's data.
set(LODGE_WEB_FLAGS -Oz -fno-exceptions -flto -fno-rtti)
add_compile_options(${LODGE_WEB_FLAGS})
add_compile_definitions(JSON_NOEXCEPTION)
add_link_options(${LODGE_WEB_FLAGS} -sMALLOC=emmalloc -sALLOW_MEMORY_GROWTH=1)
# `lodge`'s command line is read by CLI11, which reports a bad one by throwing: its layer, and
# the program, keep exceptions (caught in WebAssembly itself). What it shares with the page is
# built without them, and never throws into it.
set(LODGE_NODE_EXCEPTIONS -fexceptions -fwasm-exceptions)

function(lodge_web_targets)
  set(web ${CMAKE_SOURCE_DIR}/web)
  lodge_library(lodge_web DIRS backends/web DEPS lodge_engine lodge_render lodge_session lodge_backend_common)

  # The page's game without the puzzles' provers: the packer proves the scene and packs the
  # record (proofs.json), and the page's module takes its proofs from that record alone, so
  # the provers' code never reaches a player. The game is built once more for it, with
  # LODGE_NO_PROVER; `lodge` for node keeps proving at load.
  get_target_property(game_sources lodge_game SOURCES)
  add_library(lodge_game_recorded STATIC ${game_sources})
  target_include_directories(lodge_game_recorded PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(lodge_game_recorded PUBLIC lodge_engine lodge_save)
  target_compile_definitions(lodge_game_recorded PRIVATE LODGE_NO_PROVER)
  add_library(lodge_behaviours_recorded STATIC ${CMAKE_SOURCE_DIR}/src/app/behaviours.cpp)
  target_link_libraries(lodge_behaviours_recorded PUBLIC lodge_game_recorded)

  # The game in a page: hollow_lodge.js and .wasm, with the page's script module beside them.
  # The packer takes the module from module/ into site/, minified. hollow_lodge_web_names is the
  # same module with its functions' names kept, in module-names/, for the size breakdown
  # (scripts/wasm-size); it is built only when asked for.
  foreach(target hollow_lodge_web hollow_lodge_web_names)
    if(target STREQUAL hollow_lodge_web)
      add_executable(${target} ${CMAKE_SOURCE_DIR}/src/app/web_main.cpp)
      set(out ${CMAKE_BINARY_DIR}/module)
    else()
      add_executable(${target} EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/src/app/web_main.cpp)
      target_link_options(${target} PRIVATE --profiling-funcs)
      set(out ${CMAKE_BINARY_DIR}/module-names)
    endif()
    target_link_libraries(${target} PRIVATE lodge_web lodge_behaviours_recorded)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME hollow_lodge RUNTIME_OUTPUT_DIRECTORY ${out})
    # No eval or new Function in the module's own script either: a portal page's script policy
    # may forbid them, and the game has no use for them. The script reads only the settings the
    # page (web/page.js) and the saves' opener (web/pre.js) give it, and decodes text with the
    # browser's own decoder, which every browser the page runs in has.
    target_link_options(${target} PRIVATE
      -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createHollowLodge -sDYNAMIC_EXECUTION=0
      -sTEXTDECODER=2 "-sINCOMING_MODULE_JS_API=[print,printErr,instantiateWasm,preInit,preRun,onRuntimeInitialized]"
      -sEXPORTED_RUNTIME_METHODS=FS -sEXPORTED_FUNCTIONS=_main,_malloc,_free -lidbfs.js
      --js-library ${web}/lodge_library.js --pre-js ${web}/pre.js)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
                 ${web}/lodge_library.js ${web}/pre.js)
  endforeach()

  # The folder any static server can serve: the page, the module, the game's files by address.
  # The packer checks the game with `lodge` for node (below) and packs its proofs' record,
  # which the page's module needs to play it.
  find_program(LODGE_NODE node REQUIRED)
  set(lodge_for_node ${CMAKE_BINARY_DIR}/lodge-node)
  file(GENERATE OUTPUT ${lodge_for_node}
       CONTENT "#!/bin/sh\nexec ${LODGE_NODE} --no-experimental-fetch $<TARGET_FILE:lodge> \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
  add_custom_target(web_site ALL
    COMMAND ${LODGE_NODE} ${web}/make_site.mjs --game ${CMAKE_SOURCE_DIR}/content/hollow_lodge
            --out ${CMAKE_BINARY_DIR}/site --module ${CMAKE_BINARY_DIR}/module
            --cache ${CMAKE_BINARY_DIR}/pack-cache --lodge ${lodge_for_node}
    DEPENDS ${web}/make_site.mjs ${web}/png.mjs ${web}/index.html ${web}/page.js ${web}/sw.js
    COMMENT "Packing the game for the web into site/"
    VERBATIM)
  add_dependencies(web_site hollow_lodge_web hollow_lodge_assets lodge)

  # The browser tests: headless Chromium (Debian's) driven by playwright-core (tests/web/).
  # browser: the game played; packing: the packed files and the server's codings; offline: the
  # service worker; proofs: a scene whose proofs' record is missing, stale or forged never plays.
  foreach(name browser packing offline proofs)
    add_test(NAME web.${name}
             COMMAND ${LODGE_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/${name}_test.mjs)
    set_tests_properties(web.${name} PROPERTIES
      ENVIRONMENT "LODGE_SITE=${CMAKE_BINARY_DIR}/site" TIMEOUT 300)
  endforeach()

  # `lodge` on node, reading and writing the real file system, so CI plays the game's scripts
  # on WebAssembly too.
  add_executable(lodge ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  target_link_libraries(lodge PRIVATE lodge_app_lib)
  target_compile_options(lodge_app_lib PRIVATE ${LODGE_NODE_EXCEPTIONS})
  target_compile_options(lodge PRIVATE ${LODGE_NODE_EXCEPTIONS})
  target_link_options(lodge PRIVATE ${LODGE_NODE_EXCEPTIONS})
  set_target_properties(lodge PROPERTIES SUFFIX .js)
  target_link_options(lodge PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)

  # The test scenes' scripts too, on WebAssembly; those that draw need the desktop program.
  lodge_scene_script_tests(wasm.scene SKIP_DRAWING)
endfunction()
