# The warning set of every target of ours. -Werror comes from ROTAMINT_WERROR (test.sh and CI).
function(rotamint_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wshadow)
  if(ROTAMINT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
