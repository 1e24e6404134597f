# The browser build's libraries: SDL2, SDL2_ttf with FreeType, SDL2_image and SQLite as
# scripts/web-deps.sh built them from Debian's sources (SONARIS_WEB_PREFIX, its last line
# of output), under the names the native build finds them by. No threads: a plain
# static host gives no shared memory. nlohmann/json is a header, taken as Debian has it.
set(SONARIS_WEB_PREFIX "" CACHE PATH "What scripts/web-deps.sh printed: the browser's libraries")
if(NOT EXISTS "${SONARIS_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "SONARIS_WEB_PREFIX must name the folder scripts/web-deps.sh printed")
endif()
set(P ${SONARIS_WEB_PREFIX})

# name INCLUDES dir... LIBS lib...
function(sonaris_web_library name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDES)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDES})
  endif()
  if(ARG_LIBS)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

sonaris_web_library(SDL2::SDL2 INCLUDES ${P}/include/SDL2 ${P}/include LIBS ${P}/lib/libSDL2.a)
sonaris_web_library(PkgConfig::SDL2_TTF INCLUDES ${P}/include/SDL2
  LIBS ${P}/lib/libSDL2_ttf.a ${P}/lib/libfreetype.a SDL2::SDL2)
sonaris_web_library(PkgConfig::SDL2_IMAGE INCLUDES ${P}/include/SDL2 LIBS ${P}/lib/libSDL2_image.a SDL2::SDL2)
sonaris_web_library(SQLite::SQLite3 INCLUDES ${P}/include LIBS ${P}/lib/libsqlite3.a)
# The toolchain keeps the system's include folder out; the one header folder comes in
# through a link of its own.
set(JSON_DIR ${CMAKE_BINARY_DIR}/json-include)
if(NOT EXISTS ${JSON_DIR}/nlohmann)
  file(MAKE_DIRECTORY ${JSON_DIR})
  file(CREATE_LINK /usr/include/nlohmann ${JSON_DIR}/nlohmann SYMBOLIC)
endif()
sonaris_web_library(nlohmann_json::nlohmann_json INCLUDES ${JSON_DIR})
sonaris_web_library(CURL::libcurl)
sonaris_web_library(PkgConfig::RTMIDI)
sonaris_web_library(Threads::Threads)
# Components' failures are exceptions the engine catches: the browser must have them.
add_compile_options(-fexceptions "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/BrowserLibcxx.h")
# Its libc++ has coroutines only under std::experimental: browser-include/ names them
# as C++20 does, and clang's note that the old names go away in LLVM 15 stays quiet.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/browser-include)
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
set(SONARIS_TESTS OFF)
set(SONARIS_BENCH OFF)
