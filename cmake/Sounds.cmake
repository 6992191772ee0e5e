# The sound tool (pp-soundgen) and the sounds it bakes from the recipes in
# assets/audio/recipes into the build's assets folder, where the runtime finds
# them after the source assets (see docs/audio.md). A recipe NAME.json bakes
# to audio/NAME.wav, NAME.ogg.json to audio/NAME.ogg; changing a recipe or the
# tool re-bakes it.

pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)

add_library(pp_soundgen STATIC
  tools/soundgen/AudioFile.cpp
  tools/soundgen/Recipe.cpp
  tools/soundgen/SoundGen.cpp
  tools/soundgen/Synth.cpp)
target_include_directories(pp_soundgen PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(pp_soundgen PUBLIC nlohmann_json::nlohmann_json PkgConfig::VORBISENC)

add_executable(pp-soundgen tools/soundgen/main.cpp)
target_link_libraries(pp-soundgen PRIVATE pp_soundgen CLI11::CLI11)

set(PP_RECIPE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/assets/audio/recipes)
set(PP_BAKED_AUDIO_DIR ${CMAKE_BINARY_DIR}/assets/audio)
file(GLOB_RECURSE PP_SOUND_RECIPES CONFIGURE_DEPENDS ${PP_RECIPE_DIR}/*.json)
set(PP_BAKED_SOUNDS)
foreach(recipe ${PP_SOUND_RECIPES})
  file(RELATIVE_PATH rel ${PP_RECIPE_DIR} ${recipe})
  string(REGEX REPLACE "\\.json$" "" stem ${rel})
  if(NOT stem MATCHES "\\.ogg$")
    set(stem "${stem}.wav")
  endif()
  set(out ${PP_BAKED_AUDIO_DIR}/${stem})
  add_custom_command(
    OUTPUT ${out}
    COMMAND pp-soundgen ${recipe} -o ${out}
    DEPENDS pp-soundgen ${recipe}
    COMMENT "Baking sound audio/${stem}"
    VERBATIM)
  list(APPEND PP_BAKED_SOUNDS ${out})
endforeach()
add_custom_target(pp_sounds ALL DEPENDS ${PP_BAKED_SOUNDS})
add_dependencies(pocket-puzzles pp_sounds)

if(TARGET pp_tests)
  target_link_libraries(pp_tests PRIVATE pp_soundgen)
  target_compile_definitions(pp_tests PRIVATE PP_RECIPE_DIR="${PP_RECIPE_DIR}" PP_SOUNDGEN_PATH="$<TARGET_FILE:pp-soundgen>")
  add_dependencies(pp_tests pp_sounds)
endif()
