# What the programs load, and when.
mazewalk_test(modules_test SOURCES modules_test.cpp)
foreach(target mazewalk patterngen copybench data_set data_tables)
  if(TARGET ${target})
    add_dependencies(modules_test ${target})
  endif()
endforeach()
