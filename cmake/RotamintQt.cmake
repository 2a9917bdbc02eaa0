# Qt targets of ours: Qt's code generator runs on these alone, not on the core or its tests.
function(rotamint_qt target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  rotamint_warnings(${target})
endfunction()

# A window test: a QtTest program run by CTest on the offscreen platform, with a private runtime
# folder (Qt warns when it is missing or open to others).
#   rotamint_gui_test(tst_groups SOURCES tst_groups.cpp LIBS rotamint_main_testsupport)
function(rotamint_gui_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} Qt6::Test)
  rotamint_qt(${name})
  set(runtime_dir ${CMAKE_CURRENT_BINARY_DIR}/xdg-runtime)
  file(MAKE_DIRECTORY ${runtime_dir})
  file(CHMOD ${runtime_dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${runtime_dir}")
endfunction()
