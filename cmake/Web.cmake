# The browser build (emcmake cmake, from ./corvel web): the game, the engine layer and the scenes
# compiled with em++ against the libraries tools/web_deps.sh built into CORVEL_WEB_DEPS, linked
# into a .js + .wasm with the game's data packed beside them, and the page of web/.
if(NOT CORVEL_WEB_DEPS)
  message(FATAL_ERROR "The browser build needs -DCORVEL_WEB_DEPS=DIR (./corvel web sets it).")
endif()
# Where the page goes (./corvel web: build/web).
if(NOT CORVEL_WEB_OUT)
  set(CORVEL_WEB_OUT ${CMAKE_BINARY_DIR}/page)
endif()

# Emscripten's C++ library has coroutines under std::experimental only: web/include maps them
# (and its compiler warns that the experimental names are going away, which is that header's job).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/include)
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The game reports bad data and bad scripts with exceptions: Emscripten ignores them by default.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The header-only libraries, from Debian's headers (linked one folder each into the deps' include
# folder, so the machine's own C library headers stay out of sight).
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(glm::glm INTERFACE IMPORTED)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
add_library(corvel_web_stb INTERFACE IMPORTED)
foreach(lib nlohmann_json::nlohmann_json glm::glm CLI11::CLI11)
  set_target_properties(${lib} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
                                          ${CORVEL_WEB_DEPS}/include)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CORVEL_WEB_DEPS}/include)
endforeach()
set_target_properties(corvel_web_stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                                ${CORVEL_WEB_DEPS}/include/stb)

# SQLite from its amalgamation (C), under the name the store links on the desktop.
enable_language(C)
add_library(corvel_web_sqlite STATIC ${CORVEL_WEB_DEPS}/sqlite3/sqlite3.c)
target_include_directories(corvel_web_sqlite SYSTEM PUBLIC ${CORVEL_WEB_DEPS}/sqlite3)
# One thread, no loadable extensions: what a page can do.
target_compile_definitions(corvel_web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(corvel_web_sqlite PRIVATE -w -Wno-error)
add_library(PkgConfig::SQLITE3 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SQLITE3 PROPERTIES INTERFACE_LINK_LIBRARIES corvel_web_sqlite)

# The panels' font, packed at the path the desktop reads it from.
set(corvel_font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)

# The game's data, found in the packed file system.
set(CORVEL_DATA_DIR "/data")
set(CORVEL_TESTS_DIR "/tests")

add_subdirectory(src)

# The window's shared parts (renderer, panels, controls, sound) compiled for the browser against
# SDL2 for Emscripten, Dear ImGui's sources and WebGL 2's GLES 3.0 header: the ground the page's
# own platform part (window, context, main loop, in src/window/web) stands on.
add_library(corvel_web_imgui STATIC
  ${CORVEL_WEB_DEPS}/imgui/imgui.cpp
  ${CORVEL_WEB_DEPS}/imgui/imgui_draw.cpp
  ${CORVEL_WEB_DEPS}/imgui/imgui_tables.cpp
  ${CORVEL_WEB_DEPS}/imgui/imgui_widgets.cpp
  ${CORVEL_WEB_DEPS}/imgui/backends/imgui_impl_sdl.cpp)
target_include_directories(corvel_web_imgui SYSTEM PUBLIC ${CORVEL_WEB_DEPS}/imgui
                           ${CORVEL_WEB_DEPS}/imgui/backends
                           ${CORVEL_WEB_DEPS}/prefix/include/SDL2)
target_compile_options(corvel_web_imgui PRIVATE -w -Wno-error)
set(window_dir ${CMAKE_SOURCE_DIR}/src/window)
add_library(corvel_web_window STATIC
  ${window_dir}/WindowFrontEnd.cpp
  ${window_dir}/WindowEvents.cpp
  ${window_dir}/WindowTestHooks.cpp
  ${window_dir}/PlayLoop.cpp
  ${window_dir}/PlayProbe.cpp
  ${window_dir}/SdlPlatformWindow.cpp
  ${window_dir}/web/WebPlatform.cpp
  ${window_dir}/web/WebPlayLoop.cpp
  ${window_dir}/web/WebQuietAlsa.cpp
  ${window_dir}/web/WebStb.cpp
  ${window_dir}/audio/SdlAudio.cpp
  ${window_dir}/DrawList.cpp
  ${window_dir}/Meshes.cpp
  ${window_dir}/MinimapDrawing.cpp
  ${window_dir}/PanelRenderer.cpp
  ${window_dir}/Renderer.cpp
  ${window_dir}/SceneDrawables.cpp
  ${window_dir}/Shaders.cpp
  ${window_dir}/PedestrianFigures.cpp
  ${window_dir}/StreetLamps.cpp
  ${window_dir}/TrafficDrawing.cpp
  ${window_dir}/UiCanvas.cpp
  ${window_dir}/WorldDressing.cpp
  ${window_dir}/WorldLight.cpp
  ${window_dir}/WorldTarget.cpp
  ${window_dir}/SceneCells.cpp
  ${window_dir}/KeyboardControls.cpp
  ${window_dir}/controls/ControlsOverlay.cpp
  ${window_dir}/controls/GamepadControls.cpp
  ${window_dir}/controls/OnScreenControls.cpp
  ${window_dir}/controls/SdlControls.cpp
  ${window_dir}/audio/ClipBank.cpp
  ${window_dir}/audio/ClipSynth.cpp
  ${window_dir}/audio/EngineSoundFollower.cpp
  ${window_dir}/audio/SdlAudioBackend.cpp
  ${window_dir}/audio/SynthMixer.cpp)
target_include_directories(corvel_web_window BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/web/include-gl)
# The page has no X server to guard against: its guard keeps none of the desktop's fields.
set_source_files_properties(${window_dir}/web/WebStb.cpp PROPERTIES COMPILE_OPTIONS "-w;-Wno-error")
target_link_libraries(corvel_web_window PUBLIC platform game_run corvel_web_imgui
                      corvel_web_stb
                      ${CORVEL_WEB_DEPS}/prefix/lib/libSDL2.a)
target_compile_definitions(corvel_web_window PRIVATE CORVEL_FONT_FILE="${corvel_font}")

# The page's program: the game and its script runner (?script= runs a script of tests/scripts/).
add_executable(corvelbus_web app/WebMain.cpp)
target_link_libraries(corvelbus_web PRIVATE automation automation_game platform corvel_web_window)
target_compile_definitions(corvelbus_web PRIVATE CORVELBUS_VERSION="${PROJECT_VERSION}")
set_target_properties(corvelbus_web PROPERTIES OUTPUT_NAME corvelbus SUFFIX ".js"
                                               RUNTIME_OUTPUT_DIRECTORY ${CORVEL_WEB_OUT})
target_link_options(corvelbus_web PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sEXIT_RUNTIME=0
  -sINVOKE_RUN=0
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['callMain','FS','ccall']"
  # dynCall, which SDL's Web Audio output calls from its own script.
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library_corvel.js"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=corvel_keep_dyncall
  -lidbfs.js
  # (SHELL: keeps CMake from folding the repeated option words into one.)
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/scripts@/tests/scripts"
  "SHELL:--preload-file ${corvel_font}@${corvel_font}"
  -sMIN_WEBGL_VERSION=2
  -sMAX_WEBGL_VERSION=2)
set_property(TARGET corvelbus_web APPEND PROPERTY LINK_DEPENDS
             ${CMAKE_SOURCE_DIR}/data/levels.json ${CMAKE_SOURCE_DIR}/web/library_corvel.js)

# The page and its loader, copied beside the program.
foreach(file index.html loader.js)
  configure_file(${CMAKE_SOURCE_DIR}/web/${file} ${CORVEL_WEB_OUT}/${file} COPYONLY)
endforeach()

