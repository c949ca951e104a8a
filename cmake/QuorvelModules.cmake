# Every folder of app/ with code is one small OBJECT library; the shared library `app`
# is made of all of them, and tests link `app`.
#
#   quorvel_library(app_core_ledger SOURCES a.cpp a.h DEPS app_core_platform Qt6::Core)
#
# Screens and their view models (QML_ELEMENT types) join the QML module MODULE: the kit's
# (Quorvel.Kit: app/shared/widgets and the core's QML types), one per feature (Quorvel.Orders)
# and the root's (Quorvel, backed by `app` itself). IMPORTS names the app's other modules its QML
# files import; every module imports the kit. A module's headers go to its type registrar, and
# its sources compile in one more OBJECT library per folder (app_<folder>_qml) with its own DEPS:
#
#   quorvel_qml(MODULE Quorvel.Orders IMPORTS Quorvel.Menu
#               FILES OrderScreen.qml SOURCES order_screen_model.cpp order_screen_model.h
#               DEPS app_features_orders_providers)
#
# app/CMakeLists.txt makes the modules once every folder has declared its part.
#
# Build time: every target made here shares one precompiled header of the heavy, stable headers
# (the standard library, Qt, QCoro, nlohmann/json; the tests add GoogleTest), and each app folder
# compiles as unity files of a few sources. A folder whose sources clash in one unity file
# (same names in anonymous namespaces or static functions) opts out, file by file or whole:
#
#   set_source_files_properties(odd_one.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
#   set_target_properties(app_core_ledger PROPERTIES UNITY_BUILD OFF)

option(QUORVEL_PCH "Precompiled headers shared by the app's and the tests' targets" ON)
option(QUORVEL_UNITY "Compile each app folder as unity files" ON)
set(QUORVEL_UNITY_BATCH_SIZE 6 CACHE STRING "Sources per unity file")
set(QUORVEL_TEST_UNITY_BATCH_SIZE 6 CACHE STRING "Test sources per unity file")

add_library(quorvel_base INTERFACE)
target_include_directories(quorvel_base INTERFACE ${PROJECT_SOURCE_DIR}/app)
target_compile_definitions(quorvel_base INTERFACE
  QUORVEL_VERSION="${QUORVEL_VERSION}"
  QUORVEL_BUILD_NUMBER="${QUORVEL_BUILD_NUMBER}"
  QT_NO_KEYWORDS)
# Test code (every target made below tests/, where QUORVEL_TEST_CODE is set) leans on default
# member initialisers and names only the members a case sets. The switch goes here, after -Wextra,
# which would turn the warning back on.
define_property(TARGET PROPERTY QUORVEL_TEST_CODE INITIALIZE_FROM_VARIABLE QUORVEL_TEST_CODE)
target_compile_options(quorvel_base INTERFACE -Wall -Wextra -Wno-unused-parameter
  $<$<BOOL:$<TARGET_PROPERTY:QUORVEL_TEST_CODE>>:-Wno-missing-field-initializers>)
# Every folder gets the app's whole set of modules, so they all compile with the same definitions
# and one precompiled header serves them all; the app library links these anyway.
target_link_libraries(quorvel_base INTERFACE
  Qt6::Core Qt6::Gui Qt6::Network Qt6::Concurrent Qt6::Qml Qt6::Quick Qt6::QuickControls2
  Qt6::PrintSupport Qt6::Pdf
  QCoro6::Core QCoro6::Network QCoro6::Qml
  nlohmann_json::nlohmann_json PkgConfig::SQLITE3 PkgConfig::SODIUM)

set(quorvel_pch_headers
  <algorithm> <chrono> <cstdint> <exception> <functional> <map> <memory> <optional> <set>
  <stdexcept> <string> <string_view> <utility> <variant> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QObject> <QPointer> <QString>
  <QStringList> <QtQml/qqmlregistration.h>
  <QCoro/QCoroTask>)
# Not nlohmann/json.hpp: from a precompiled header GCC instantiates its templates again in every
# source, seconds of CPU each, while three sources in four never use it; those that do include it
# and compile no slower.

# A target whose only job is to build the shared precompiled header; others reuse it.
function(quorvel_pch_target name)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEPS" ${ARGN})
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

# Gives <target> the shared precompiled header <pch> (when enabled), and trims its AUTOMOC (below)
# at the end of the folder, so that sources added after the call count too.
function(quorvel_use_pch target pch)
  if(QUORVEL_PCH)
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL quorvel_trim_automoc [[${target}]])")
endfunction()

if(QUORVEL_PCH)
  quorvel_pch_target(quorvel_pch HEADERS ${quorvel_pch_headers} DEPS quorvel_base)
endif()

# AUTOMOC gives each target a scan step and a mocs_compilation.cpp, which is empty when the
# target has no Qt class or its classes include their own .moc; compiled with the shared
# precompiled header even an empty one costs seconds of CPU. So a target whose sources (and the
# headers AUTOMOC would pair with them) name no Qt class goes without AUTOMOC, and the moc file
# of one that has them compiles without the precompiled header: it includes what it needs.
function(quorvel_trim_automoc target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(files)
  set(compiled OFF)
  foreach(s IN LISTS sources)
    if(s MATCHES "^\\$<")
      continue()
    endif()
    if(s MATCHES "\\.(cpp|cc|cxx)$")
      set(compiled ON)
    endif()
    get_filename_component(path ${s} ABSOLUTE BASE_DIR ${dir})
    get_filename_component(folder ${path} DIRECTORY)
    get_filename_component(stem ${path} NAME_WLE)
    list(APPEND files ${path} ${folder}/${stem}.h ${folder}/${stem}.hpp)
  endforeach()
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  # A folder of headers only keeps its (empty) moc file as the one source CMake can compile.
  if(NOT compiled)
    return()
  endif()
  list(REMOVE_DUPLICATES files)
  foreach(f IN LISTS files)
    if(EXISTS ${f})
      file(STRINGS ${f} qt_classes REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA")
      if(qt_classes)
        return()
      endif()
    endif()
  endforeach()
  # The project has no Qt Designer forms, so without AUTOMOC the autogen step has nothing to do.
  set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
endfunction()

# An app folder's target compiles as unity files of a few sources.
function(quorvel_app_unity name)
  if(QUORVEL_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUORVEL_UNITY_BATCH_SIZE})
    # A unity file includes the sources, so GCC takes their anonymous-namespace types (coroutine
    # frames hold them) for a header's; CI still compiles every header first in a source of its own
    # (scripts/check_headers.py).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

function(quorvel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC quorvel_base ${ARG_DEPS})
  quorvel_use_pch(${name} quorvel_pch)
  quorvel_app_unity(${name})
  set_property(GLOBAL APPEND PROPERTY QUORVEL_APP_LIBRARIES ${name})
endfunction()

# A module of the app: a shared library beside the app library (bin/data/<name>.so) that the
# app loads the first time it is used (core/platform/app_modules.h), for code whose libraries
# would otherwise load with the app and slow every start. It links the app for what it uses of
# it. Anything that runs the app depends on the modules through the target `app_modules`. On
# Windows the sources join the app library itself, where the app finds the same entry points.
#
#   quorvel_module(menu_reader SOURCES menu_page_reader.cpp DEPS PkgConfig::some_library)
add_custom_target(app_modules)
function(quorvel_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(WIN32)
    quorvel_library(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
    return()
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE app ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/data)
  quorvel_use_pch(${name} quorvel_pch)
  add_dependencies(app_modules ${name})
endfunction()

function(quorvel_qml)
  cmake_parse_arguments(ARG "" "MODULE" "IMPORTS;FILES;SOURCES;RESOURCES;DEPS" ${ARGN})
  if(NOT ARG_MODULE)
    message(FATAL_ERROR "quorvel_qml in ${CMAKE_CURRENT_SOURCE_DIR} names no MODULE")
  endif()
  string(MAKE_C_IDENTIFIER "${ARG_MODULE}" id)
  get_property(modules GLOBAL PROPERTY QUORVEL_QML_MODULES)
  if(NOT ARG_MODULE IN_LIST modules)
    set_property(GLOBAL APPEND PROPERTY QUORVEL_QML_MODULES ${ARG_MODULE})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVEL_QML_IMPORTS_${id} ${ARG_IMPORTS})
  foreach(f IN LISTS ARG_FILES)
    set_property(GLOBAL APPEND PROPERTY QUORVEL_QML_FILES_${id} ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  # Headers go to the module's backing target, whose moc and type registrar must see every
  # QML_ELEMENT; the sources compile in the folder's own target, so its DEPS show what the screens
  # use.
  set(compiled "")
  foreach(f IN LISTS ARG_SOURCES)
    if(f MATCHES "\\.cpp$")
      list(APPEND compiled ${f})
    else()
      set_property(GLOBAL APPEND PROPERTY QUORVEL_QML_SOURCES_${id} ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endif()
  endforeach()
  foreach(f IN LISTS ARG_RESOURCES)
    set_property(GLOBAL APPEND PROPERTY QUORVEL_QML_RESOURCES_${id} ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  if(compiled)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/app ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" name "app_${folder}_qml")
    if(NOT TARGET ${name})
      add_library(${name} OBJECT)
      target_link_libraries(${name} PUBLIC quorvel_base)
      quorvel_use_pch(${name} quorvel_pch)
      # Their moc output is compiled in the module's backing target with the headers.
      set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
      quorvel_app_unity(${name})
      set_property(GLOBAL APPEND PROPERTY QUORVEL_APP_LIBRARIES ${name})
    endif()
    target_sources(${name} PRIVATE ${compiled})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# One test program per folder of tests/; it links the whole app and the test support.
#   quorvel_test(core_ledger SOURCES ledger_database_test.cpp ...)
# SUITES gives each named test suite a ctest entry of its own (<name>_<suite>), so long
# suites of one program run side by side under `ctest -j`.
function(quorvel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SUITES" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE quorvel_test_support ${ARG_DEPS})
  quorvel_use_pch(test_${name} quorvel_test_pch)
  # A folder's tests share their fixtures' headers and most of their template code: compiled
  # together they cost about a quarter less than apart.
  if(QUORVEL_UNITY)
    set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUORVEL_TEST_UNITY_BATCH_SIZE})
  endif()
  set(entries)
  if(ARG_SUITES)
    foreach(suite IN LISTS ARG_SUITES)
      string(TOLOWER "${name}_${suite}" entry)
      add_test(NAME ${entry} COMMAND test_${name} --gtest_filter=${suite}.*)
      list(APPEND entries ${entry})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND test_${name})
    set(entries ${name})
  endif()
  set_tests_properties(${entries} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORVEL_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output"
    TIMEOUT 900)
endfunction()

# Runs the test program <name> once more with its cloud documents on a private PostgreSQL.
function(quorvel_test_on_postgres name)
  add_test(NAME ${name}_postgres COMMAND test_${name})
  set_tests_properties(${name}_postgres PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORVEL_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;QUORVEL_TEST_STORAGE=postgres"
    TIMEOUT 900)
endfunction()
