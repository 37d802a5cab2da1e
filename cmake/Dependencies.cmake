find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
if(NOT FUZZ)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(WITH_BENCH AND NOT FUZZ)
  find_package(benchmark REQUIRED)
endif()
find_package(PkgConfig REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core)
if(WITH_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Gui Widgets Svg PrintSupport WebEngineCore WebEngineWidgets)
endif()
# The player's media layer needs no display: films through FFmpeg, sound through SDL's audio.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# Clips and MIDI music for the page player's media players.
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)

# add_gtest(name source... LIBS lib...): one GoogleTest executable registered with CTest.
function(add_gtest name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # NO_PRETTY_VALUES: a case is named by its name generator, never by a dump of its value.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()
