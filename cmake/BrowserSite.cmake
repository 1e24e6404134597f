# The browser's site, in build-web/site/: index.html, sonaris.js and sonaris.wasm (the
# app), sonaris.data (the fonts), page.js (the page's own script and window.sonaris),
# the manifest, the icons and the service worker. The voices are made in the page.
set(SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(SONARIS_ICONS_DIR "" CACHE PATH "The app's icons as the native icongen painted them (NNxNN/apps/sonaris.png)")

# The generator of the voices runs in the page (scenes/browser/VoicesDirectory.cpp).
target_sources(sonaris_app PRIVATE ${CMAKE_SOURCE_DIR}/tools/VoiceWriter.cpp)
target_include_directories(sonaris_app PRIVATE ${CMAKE_SOURCE_DIR}/tools)

add_executable(sonaris src/app/main.cpp)
target_compile_options(sonaris PRIVATE ${SONARIS_WARNINGS})
target_link_libraries(sonaris PRIVATE sonaris_app)
set_target_properties(sonaris PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR})

set(FONT_DIR /usr/share/fonts/truetype/dejavu)
set(EXPORTS _main _malloc _free _sonaris_dump _sonaris_point_of _sonaris_point_of_row _sonaris_voice _sonaris_output_level
  _sonaris_input_now _sonaris_midi_message _sonaris_storage_stored _sonaris_frame _sonaris_audio_render
  _sonaris_mixer_speed _sonaris_heap_in_use _sonaris_pictures_cached)
list(JOIN EXPORTS "," EXPORT_LIST)
target_link_options(sonaris PRIVATE
  -fexceptions
  -sENVIRONMENT=web
  -sFETCH=1
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=96MB
  -sTOTAL_STACK=1MB
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  -sEXPORTED_FUNCTIONS=${EXPORT_LIST}
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToNewUTF8,FS,IDBFS
  -sEXIT_RUNTIME=0
  # What SDL's Emscripten audio calls in the runtime (its own port would bring them in).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/BrowserRuntime.json
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/storage.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/audio.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/voices.js"
  "SHELL:--preload-file ${FONT_DIR}/DejaVuSans.ttf@${FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${FONT_DIR}/DejaVuSans-Bold.ttf@${FONT_DIR}/DejaVuSans-Bold.ttf")
set_property(TARGET sonaris APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/storage.js ${CMAKE_SOURCE_DIR}/web/audio.js
  ${CMAKE_SOURCE_DIR}/web/voices.js)

# The page around it; the service worker's version is named after the files, so a new
# build replaces the old files on the next visit.
foreach(page index.html page.js manifest.webmanifest)
  configure_file(${CMAKE_SOURCE_DIR}/web/${page} ${SITE_DIR}/${page} COPYONLY)
endforeach()
add_custom_command(TARGET sonaris POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSITE=${SITE_DIR} -DSOURCE=${CMAKE_SOURCE_DIR}/web/sw.js
          -P ${CMAKE_SOURCE_DIR}/cmake/SiteVersion.cmake
  COMMENT "Naming the site's version")
if(SONARIS_ICONS_DIR)
  foreach(size 192 512)
    if(EXISTS ${SONARIS_ICONS_DIR}/${size}x${size}/apps/sonaris.png)
      configure_file(${SONARIS_ICONS_DIR}/${size}x${size}/apps/sonaris.png ${SITE_DIR}/icon-${size}.png COPYONLY)
    endif()
  endforeach()
endif()
