# The web build: emscripten, with SDL2 and SQLite built for the web by scripts/web-deps (from
# Debian's source packages, cached outside the tree) and the header-only libraries taken from
# the Debian packages the native build uses. Defines the same targets the native find_package
# calls do, so the rest of the build reads the same.
if(NOT THRONG_WEB_DEPS)
  execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/web-deps" OUTPUT_VARIABLE THRONG_WEB_DEPS
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE deps_result)
  if(NOT deps_result EQUAL 0)
    message(FATAL_ERROR "scripts/web-deps failed: SDL2 and SQLite for the web are missing")
  endif()
  set(THRONG_WEB_DEPS "${THRONG_WEB_DEPS}" CACHE PATH "SDL2 and SQLite built for the web (scripts/web-deps)")
endif()

# Only these folders of /usr/include: the rest is the host's C library, not the web's.
set(THRONG_WEB_HEADERS "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${THRONG_WEB_HEADERS}")
foreach(dir glm nlohmann stb)
  file(CREATE_LINK "/usr/include/${dir}" "${THRONG_WEB_HEADERS}/${dir}" SYMBOLIC)
endforeach()

# Exceptions are off by default in emscripten; the game reports load errors with them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# No threads without cross-origin isolation headers, which a plain server does not send: the
# few places that start one run its body on the main thread instead.
add_compile_definitions(THRONG_NO_THREADS=1)
# libc++ 13 gaps (coroutines under std::experimental, no floating-point to_chars).
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/platform/compat/web")
include_directories(SYSTEM "${THRONG_WEB_HEADERS}")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(glm::glm INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${THRONG_WEB_DEPS}/sqlite/lib/libsqlite3.a"
                      INTERFACE_INCLUDE_DIRECTORIES "${THRONG_WEB_DEPS}/sqlite/include")
add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${THRONG_WEB_DEPS}/sdl/lib/libSDL2.a"
                      INTERFACE_INCLUDE_DIRECTORIES "${THRONG_WEB_DEPS}/sdl/include")
# SDL's web audio calls these from JavaScript; nothing in C names them, so ask for them.
set(THRONG_WEB_LIBRARY_FUNCS "${CMAKE_BINARY_DIR}/web-library-funcs.json")
file(WRITE "${THRONG_WEB_LIBRARY_FUNCS}" "[\"$autoResumeAudioContext\",\"$dynCall\"]\n")
set_property(TARGET SDL2::SDL2 PROPERTY INTERFACE_LINK_OPTIONS
             "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${THRONG_WEB_LIBRARY_FUNCS}")
add_library(PkgConfig::GLESV2 INTERFACE IMPORTED)
set_property(TARGET PkgConfig::GLESV2 PROPERTY INTERFACE_LINK_OPTIONS
             -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)
# Debian ships stb's code as a native library; the web build compiles it from the headers.
add_library(throng_stb STATIC "${CMAKE_SOURCE_DIR}/platform/compat/web/stb.c")
target_compile_options(throng_stb PRIVATE -w)
add_library(PkgConfig::STB INTERFACE IMPORTED)
set_property(TARGET PkgConfig::STB PROPERTY INTERFACE_LINK_LIBRARIES throng_stb)

# GoogleTest from Debian's source package of it, built with emcc (it names its targets GTest::*).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

# Programs run at build time or by the tests (sound generator, unit tests) run under Node
# with the machine's own file system.
set(THRONG_NODE_LINK_OPTIONS -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1)
set(THRONG_TOOL_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})
