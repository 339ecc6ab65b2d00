# The include check itself, on a small tree: each way a widget header can be spelled in a
# widget-free file, one reached through a header of ours, an include that points up and one
# into a folder the rule does not know are caught; a widget in velda_ui and a QtCore header in
# the core are not. Run by CTest as "includes_check"; CHECK is includes.cmake, WIDGETS as there.
cmake_policy(VERSION 3.25)
set(tree ${WORK}/includes-fixture)
file(REMOVE_RECURSE ${tree})

# file | what it includes | caught as (empty: must pass)
set(cases
  "schedule/angle.cpp|<QWidget>|schedule/angle.cpp (widget-free) includes QWidget"
  "schedule/module.cpp|<QtWidgets/QWidget>|schedule/module.cpp (widget-free) includes QtWidgets/QWidget"
  "schedule/whole.cpp|<QtWidgets>|schedule/whole.cpp (widget-free) includes QtWidgets"
  "schedule/lower.cpp|<qwidget.h>|schedule/lower.cpp (widget-free) includes qwidget.h"
  "schedule/quoted.cpp|\"QtWidgets/qpushbutton.h\"|schedule/quoted.cpp (widget-free) includes QtWidgets/qpushbutton.h"
  "schedule/spaced.cpp|<QApplication>|schedule/spaced.cpp (widget-free) includes QApplication"
  "schedule/through.cpp|\"forms/kit.h\"|forms/kit.h (widget-free through schedule/through.cpp) includes QLabel"
  "schedule/core.cpp|<QString>|"
  "forms/window.cpp|<QWidget>|"
  "base/up.cpp|\"schedule/core.h\"|base/up.cpp includes schedule/"
  "base/unknown.cpp|\"nowhere/thing.h\"|base/unknown.cpp includes nowhere/, a folder the rule does not know"
)
set(spaced "#  include")
set(coreSources "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 header)
  set(directive "#include")
  if(file MATCHES "spaced")
    set(directive "${spaced}")
  endif()
  file(WRITE ${tree}/${file} "${directive} ${header}\n")
  if(file MATCHES "^schedule/|^base/")
    get_filename_component(name ${file} NAME)
    get_filename_component(dir ${file} DIRECTORY)
    string(APPEND sources_${dir} " ${name}")
  endif()
endforeach()
file(WRITE ${tree}/forms/kit.h "#pragma once\n#include <QLabel>\n")
file(WRITE ${tree}/schedule/core.h "#pragma once\n")
file(WRITE ${tree}/schedule/CMakeLists.txt
     "# velda_ui is not here\ntarget_sources(velda_core PRIVATE${sources_schedule})\n")
file(WRITE ${tree}/base/CMakeLists.txt "target_sources(velda_core PRIVATE${sources_base})\n")
file(WRITE ${tree}/forms/CMakeLists.txt "target_sources(velda_ui PRIVATE\n  window.cpp\n)\n")

execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${tree} -DWIDGETS=${WIDGETS} -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE out OUTPUT_VARIABLE out)
string(REGEX REPLACE "[ \n]+" " " out "${out}")
set(faults "")
if(result EQUAL 0)
  list(APPEND faults "the check passed a tree that breaks the rule")
endif()
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(LENGTH parts n)
  set(expected "")
  if(n GREATER 2)
    list(GET parts 2 expected)
  endif()
  if(expected)
    string(FIND "${out}" "${expected}" at)
    if(at LESS 0)
      list(APPEND faults "not caught: ${expected}")
    endif()
  else()
    string(FIND "${out}" "${file} " at)
    if(at GREATER_EQUAL 0)
      list(APPEND faults "caught, though allowed: ${file}")
    endif()
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${text}\nthe check said: ${out}")
endif()
