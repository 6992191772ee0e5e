# The level menu's pictures: one 256 x 256 PNG per level folder in
# assets/levels/<level>/ (its template.json), rendered by the game itself
#   pocket-puzzles --headless --frames 2 --render-thumbnail levels/<level>/template.json --out <build>/assets/thumbs/<level>.png
# into the build's assets folder, where the menu finds "thumbs/<level>.png"
# (by the level's name) through the baked-asset search. Each picture is
# rebuilt only when its inputs change: the template file, the baked atlases
# and sounds, or the binary (any code change re-renders them all, about a
# second each).

set(PP_LEVELS_DIR ${CMAKE_CURRENT_SOURCE_DIR}/assets/levels)
set(PP_THUMBS_DIR ${CMAKE_BINARY_DIR}/assets/thumbs)
# The runs keep their preferences and logs inside the build tree, one folder
# each, as the renders run in parallel.
set(PP_THUMBS_DATA_DIR ${CMAKE_BINARY_DIR}/thumbs-run)

file(GLOB PP_LEVEL_TEMPLATES CONFIGURE_DEPENDS ${PP_LEVELS_DIR}/*/template.json)
# The atlases' metadata files, made by tools/atlasbake's bake commands: one per
# shared art folder and one per level art folder (named after the level).
file(GLOB pp_thumb_art_folders LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/art/*)
file(GLOB pp_thumb_level_art LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PP_LEVELS_DIR}/*/art)
set(pp_thumb_atlases)
foreach(folder ${pp_thumb_art_folders})
  if(IS_DIRECTORY ${folder})
    get_filename_component(atlas ${folder} NAME)
    list(APPEND pp_thumb_atlases ${CMAKE_BINARY_DIR}/assets/atlases/${atlas}.json)
  endif()
endforeach()
foreach(folder ${pp_thumb_level_art})
  if(IS_DIRECTORY ${folder})
    get_filename_component(level_dir ${folder} DIRECTORY)
    get_filename_component(atlas ${level_dir} NAME)
    list(APPEND pp_thumb_atlases ${CMAKE_BINARY_DIR}/assets/atlases/${atlas}.json)
  endif()
endforeach()

set(PP_THUMBNAILS)
foreach(template ${PP_LEVEL_TEMPLATES})
  get_filename_component(level_dir ${template} DIRECTORY)
  get_filename_component(level ${level_dir} NAME)
  set(out ${PP_THUMBS_DIR}/${level}.png)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PP_THUMBS_DIR} ${PP_THUMBS_DATA_DIR}/${level}
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
            $<TARGET_FILE:pocket-puzzles> --headless --frames 2 --seed 1 --data-dir ${PP_THUMBS_DATA_DIR}/${level}
            --render-thumbnail levels/${level}/template.json --out ${out}
    DEPENDS pocket-puzzles ${template} ${pp_thumb_atlases} ${PP_BAKED_SOUNDS}
    COMMENT "Rendering thumbnail thumbs/${level}.png"
    VERBATIM)
  list(APPEND PP_THUMBNAILS ${out})
endforeach()

add_custom_target(pp_thumbnails ALL DEPENDS ${PP_THUMBNAILS})
add_dependencies(pp_thumbnails pp_atlases pp_sounds)
if(TARGET pp_tests)
  add_dependencies(pp_tests pp_thumbnails)
endif()
