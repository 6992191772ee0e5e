# Fonts of the game. They come from Debian font packages (installed by
# scripts/install-deps) and are copied at build time into the build's baked
# asset folder, ${CMAKE_BINARY_DIR}/assets/fonts/ (PP_BAKED_ASSETS_DIR), which
# asset names resolve to when the assets folder lacks them. No font file is
# kept in the repository.
#
# Each entry: asset file name | path under /usr/share/fonts/truetype | Debian package.
set(PP_FONT_FILES
  "Quicksand-Bold.ttf|quicksand/Quicksand-Bold.ttf|fonts-quicksand"
  "DejaVuSans.ttf|dejavu/DejaVuSans.ttf|fonts-dejavu-core")

set(pp_fonts_dir "${CMAKE_BINARY_DIR}/assets/fonts")
set(pp_font_outputs "")
foreach(entry IN LISTS PP_FONT_FILES)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 font_name)
  list(GET parts 1 font_rel)
  list(GET parts 2 font_pkg)
  set(font_src "/usr/share/fonts/truetype/${font_rel}")
  if(NOT EXISTS "${font_src}")
    message(FATAL_ERROR "Font ${font_src} is missing: install the Debian package ${font_pkg} (scripts/install-deps)")
  endif()
  set(font_out "${pp_fonts_dir}/${font_name}")
  add_custom_command(OUTPUT "${font_out}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${font_src}" "${font_out}"
    DEPENDS "${font_src}"
    COMMENT "Copying font ${font_name} from ${font_pkg}")
  list(APPEND pp_font_outputs "${font_out}")
endforeach()
add_custom_target(pp_fonts ALL DEPENDS ${pp_font_outputs})
add_dependencies(pp_engine pp_fonts)
