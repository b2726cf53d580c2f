# Flags for targets built on Qt: encodings and deprecated calls stay explicit.
function(tonrix_qt_target target)
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_DISABLE_DEPRECATED_BEFORE=0x060400)
endfunction()

include(GoogleTest)

# tonrix_add_test(NAME name SOURCES ... LIBS ... [QT] [EACH_CASE])
# Every test runs with its own home and configuration folders inside the build
# tree, on Qt's offscreen platform and SDL's dummy audio driver, so that no
# test touches the player's preferences, needs a display or a sound card.
# EACH_CASE makes every case of the program a CTest entry of its own
# ("name/Suite.Case"), found by listing the program once it is built, so
# that slow cases run side by side under ctest -j.
function(tonrix_add_test)
  cmake_parse_arguments(T "QT;EACH_CASE" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT)
    target_sources(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/QtTestMain.cpp)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
    tonrix_qt_target(${T_NAME})
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  if(TARGET tonrix-media-ffmpeg)
    add_dependencies(${T_NAME} tonrix-media-ffmpeg) # the game's tests load the media module
  endif()
  if(TARGET tonrix-input-sdl)
    add_dependencies(${T_NAME} tonrix-input-sdl) # and the input module, for gamepads
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    TONRIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TONRIX_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TONRIX_SHARED_DIR="${CMAKE_SOURCE_DIR}/../shared")
  set(home ${CMAKE_BINARY_DIR}/test-home/${T_NAME})
  file(MAKE_DIRECTORY ${home})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(environment
    HOME=${home} XDG_CONFIG_HOME=${home}/.config XDG_DATA_HOME=${home}/.local/share
    XDG_CACHE_HOME=${home}/.cache QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp
    UBSAN_OPTIONS=print_stacktrace=1)
  if(T_EACH_CASE)
    gtest_discover_tests(${T_NAME} TEST_PREFIX "${T_NAME}/" TEST_LIST ${T_NAME}_cases
      DISCOVERY_TIMEOUT 60)
    # The discovery's own PROPERTIES split list values such as the
    # environment: the cases get theirs here, once CTest has listed them.
    set(properties ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake)
    file(WRITE ${properties}
      "if(${T_NAME}_cases)\n"
      "  set_tests_properties(\${${T_NAME}_cases} PROPERTIES TIMEOUT ${T_TIMEOUT}\n"
      "    LABELS [==[${T_LABELS}]==] ENVIRONMENT [==[${environment}]==])\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
      TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}" ENVIRONMENT "${environment}")
  endif()
endfunction()
