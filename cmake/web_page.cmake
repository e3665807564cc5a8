# The web page: build/web/page/ holds index.html, throng.js, throng.wasm, throng.data (the
# preloaded assets, fonts and sounds), the manifest and the icons. scripts/web serves it.
set(THRONG_PAGE_DIR "${CMAKE_BINARY_DIR}/page")
set(THRONG_PAGE_SOURCE "${CMAKE_SOURCE_DIR}/app/web/page")
set(THRONG_WEB_SOUNDS "${CMAKE_BINARY_DIR}/web-data/generated/Sounds")
set(THRONG_FONT_FILES /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)

# The page ships the music as Ogg Vorbis (a tenth of the WAV); the short effects stay WAV.
find_program(THRONG_OGGENC oggenc REQUIRED)
set(THRONG_WEB_SOUND_FILES)
foreach(name IN LISTS THRONG_SOUND_NAMES)
  if(name STREQUAL "Music")
    set(out "${THRONG_WEB_SOUNDS}/${name}.ogg")
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${THRONG_WEB_SOUNDS}"
      COMMAND ${THRONG_OGGENC} --quiet --quality=3 -o "${out}" "${THRONG_SOUND_DIR}/${name}.wav"
      DEPENDS "${THRONG_SOUND_DIR}/${name}.wav" COMMENT "Encoding the music for the web" VERBATIM)
  else()
    set(out "${THRONG_WEB_SOUNDS}/${name}.wav")
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -E copy "${THRONG_SOUND_DIR}/${name}.wav" "${out}"
      DEPENDS "${THRONG_SOUND_DIR}/${name}.wav" VERBATIM)
  endif()
  list(APPEND THRONG_WEB_SOUND_FILES "${out}")
endforeach()
add_custom_target(throng_web_sounds DEPENDS ${THRONG_WEB_SOUND_FILES})
add_dependencies(throng_web_sounds throng_sounds)

# Icons for the home screen, drawn by our own tool.
set(THRONG_ICON_FILES "${THRONG_PAGE_DIR}/icon-192.png" "${THRONG_PAGE_DIR}/icon-512.png")
add_custom_command(OUTPUT ${THRONG_ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${THRONG_PAGE_DIR}"
  COMMAND ${THRONG_TOOL_EMULATOR} $<TARGET_FILE:throng_icongen> "${THRONG_PAGE_DIR}"
  DEPENDS throng_icongen COMMENT "Drawing the page's icons" VERBATIM)

set(THRONG_PAGE_FILES)
foreach(file index.html manifest.webmanifest)
  add_custom_command(OUTPUT "${THRONG_PAGE_DIR}/${file}"
    COMMAND ${CMAKE_COMMAND} -E copy "${THRONG_PAGE_SOURCE}/${file}" "${THRONG_PAGE_DIR}/${file}"
    DEPENDS "${THRONG_PAGE_SOURCE}/${file}" VERBATIM)
  list(APPEND THRONG_PAGE_FILES "${THRONG_PAGE_DIR}/${file}")
endforeach()
add_custom_target(throng_page_files ALL DEPENDS ${THRONG_PAGE_FILES} ${THRONG_ICON_FILES})

add_executable(throng_page "${CMAKE_SOURCE_DIR}/app/web/web_main.cpp")
set_target_properties(throng_page PROPERTIES OUTPUT_NAME throng SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY "${THRONG_PAGE_DIR}")
target_link_libraries(throng_page PRIVATE throng_app_lib throng_web)
add_dependencies(throng_page throng_web_sounds throng_page_files)
set(preload "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
            "--preload-file=${CMAKE_BINARY_DIR}/web-data/generated@/generated")
foreach(font IN LISTS THRONG_FONT_FILES)
  get_filename_component(font_name "${font}" NAME)
  list(APPEND preload "--preload-file=${font}@/fonts/${font_name}")
endforeach()
target_link_options(throng_page PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sENVIRONMENT=web -lidbfs.js
  "--pre-js=${THRONG_PAGE_SOURCE}/pre.js" ${preload})
# The preloaded files are packed at link time.
file(GLOB_RECURSE THRONG_ASSET_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set_property(TARGET throng_page APPEND PROPERTY LINK_DEPENDS "${THRONG_PAGE_SOURCE}/pre.js" ${THRONG_ASSET_FILES}
             ${THRONG_WEB_SOUND_FILES})
