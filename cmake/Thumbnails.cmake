# The level menu's pictures: one 256 x 256 PNG per level template in
# assets/levels/, rendered by the game itself
#   pocket-puzzles --headless --frames 2 --render-thumbnail levels/<stem>.json --out <build>/assets/thumbs/<stem>.png
# into the build's assets folder, where scene data finds "thumbs/<stem>.png"
# through the baked-asset search. Each picture is rebuilt only when its inputs
# change: the template file, the baked atlases and sounds, or the binary
# (any code change re-renders them all, about a second each).

set(PP_LEVELS_DIR ${CMAKE_CURRENT_SOURCE_DIR}/assets/levels)
set(PP_THUMBS_DIR ${CMAKE_BINARY_DIR}/assets/thumbs)
# The runs keep their preferences and logs inside the build tree, one folder
# each, as the renders run in parallel.
set(PP_THUMBS_DATA_DIR ${CMAKE_BINARY_DIR}/thumbs-run)

file(GLOB PP_LEVEL_TEMPLATES CONFIGURE_DEPENDS ${PP_LEVELS_DIR}/*.json)
# The atlases' metadata files, made by tools/atlasbake's bake commands.
file(GLOB pp_thumb_art_folders LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/art/*)
set(pp_thumb_atlases)
foreach(folder ${pp_thumb_art_folders})
  if(IS_DIRECTORY ${folder})
    get_filename_component(atlas ${folder} NAME)
    list(APPEND pp_thumb_atlases ${CMAKE_BINARY_DIR}/assets/atlases/${atlas}.json)
  endif()
endforeach()

set(PP_THUMBNAILS)
foreach(template ${PP_LEVEL_TEMPLATES})
  get_filename_component(stem ${template} NAME_WE)
  set(out ${PP_THUMBS_DIR}/${stem}.png)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PP_THUMBS_DIR} ${PP_THUMBS_DATA_DIR}/${stem}
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
            $<TARGET_FILE:pocket-puzzles> --headless --frames 2 --seed 1 --data-dir ${PP_THUMBS_DATA_DIR}/${stem}
            --render-thumbnail levels/${stem}.json --out ${out}
    DEPENDS pocket-puzzles ${template} ${pp_thumb_atlases} ${PP_BAKED_SOUNDS}
    COMMENT "Rendering thumbnail thumbs/${stem}.png"
    VERBATIM)
  list(APPEND PP_THUMBNAILS ${out})
endforeach()

add_custom_target(pp_thumbnails ALL DEPENDS ${PP_THUMBNAILS})
add_dependencies(pp_thumbnails pp_atlases pp_sounds)
if(TARGET pp_tests)
  add_dependencies(pp_tests pp_thumbnails)
endif()
