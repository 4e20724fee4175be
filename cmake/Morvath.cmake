# Shared build settings and the helpers every subsystem folder uses.

add_library(morvath_warnings INTERFACE)
target_compile_options(morvath_warnings INTERFACE -Wall -Wextra)
# GCC 12 reports false -Wrestrict overlaps inside std::string's inlined copies once it optimises
# (GCC bug 105329); the optimised test build would otherwise show them for code that is fine.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(morvath_warnings INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
endif()

if(MORVATH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

if(MORVATH_TSAN)
  if(MORVATH_SANITIZE)
    message(FATAL_ERROR "MORVATH_TSAN and MORVATH_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(MORVATH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MORVATH_FUZZ needs clang (CXX=clang++)")
  endif()
  # Every library is instrumented for coverage; only the fuzz programs get libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# morvath_subsystem(<name> [DEPS <libs>...] [EXCLUDE <sources>...]): one library per subsystem
# folder, built from every source file in it and its topic folders except the EXCLUDE ones (a
# program's main, relative to the folder); DEPS name only libraries below it. A folder that holds
# headers only becomes an interface library until it gains a source file.
function(morvath_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(morvath_${name} STATIC ${sources})
    target_include_directories(morvath_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(morvath_${name} PUBLIC ${ARG_DEPS} PRIVATE morvath_warnings)
  else()
    add_library(morvath_${name} INTERFACE)
    target_include_directories(morvath_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(morvath_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The build folder is laid out as an installed package: the launcher at its top, beside a `game`
# folder that is the game's root (GameData, logs, launcher.cfg, tools/package/ with the importer).
# The programs (the game, its co-op transport) are built side by side into one folder below it,
# <game>/decompilation/cpp/build, where the launcher starts the game and the game finds its root
# four components up: the game starts the transport program from its own folder.
set(MORVATH_GAME_FOLDER ${PROJECT_BINARY_DIR}/game)
set(MORVATH_PROGRAM_DIR ${MORVATH_GAME_FOLDER}/decompilation/cpp/build)
