# Every folder of app/ with code is one small OBJECT library; the shared library `app`
# is made of all of them, and tests link `app`.
#
#   quorvel_library(app_core_ledger SOURCES a.cpp a.h DEPS app_core_platform Qt6::Core)
#
# Screens and their view models (QML_ELEMENT types) join the one QML module "Quorvel",
# backed by `app` itself so the type registrar sees them:
#
#   quorvel_qml(FILES OrderScreen.qml SOURCES order_screen_model.cpp order_screen_model.h)

add_library(quorvel_base INTERFACE)
target_include_directories(quorvel_base INTERFACE ${PROJECT_SOURCE_DIR}/app)
target_compile_definitions(quorvel_base INTERFACE
  QUORVEL_VERSION="${QUORVEL_VERSION}"
  QUORVEL_BUILD_NUMBER="${QUORVEL_BUILD_NUMBER}"
  QT_NO_KEYWORDS)
target_compile_options(quorvel_base INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_link_libraries(quorvel_base INTERFACE
  Qt6::Core Qt6::Gui Qt6::Network Qt6::Concurrent
  QCoro6::Core QCoro6::Network
  nlohmann_json::nlohmann_json PkgConfig::SQLITE3 PkgConfig::SODIUM)

function(quorvel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC quorvel_base ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY QUORVEL_APP_LIBRARIES ${name})
endfunction()

function(quorvel_qml)
  cmake_parse_arguments(ARG "" "" "FILES;SOURCES;RESOURCES" ${ARGN})
  foreach(f IN LISTS ARG_FILES)
    set_property(GLOBAL APPEND PROPERTY QUORVEL_QML_FILES ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  foreach(f IN LISTS ARG_SOURCES)
    set_property(GLOBAL APPEND PROPERTY QUORVEL_QML_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  foreach(f IN LISTS ARG_RESOURCES)
    set_property(GLOBAL APPEND PROPERTY QUORVEL_QML_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
endfunction()

# One test program per folder of tests/; it links the whole app and the test support.
#   quorvel_test(core_ledger SOURCES ledger_database_test.cpp ...)
function(quorvel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE quorvel_test_support ${ARG_DEPS})
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORVEL_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output"
    TIMEOUT 900)
endfunction()
