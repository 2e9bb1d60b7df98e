# Runs the leak probe (PROBE) and passes only when LeakSanitizer reports each block the probe
# leaks on purpose, with the allocation's stack reaching through the library that called the
# probe's code (a suppression that names the whole library would have hidden it), and
# nothing else: what the libraries leak themselves stays passed over.
execute_process(COMMAND "${PROBE}" RESULT_VARIABLE result OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
message("${output}")
if(result EQUAL 0)
    message(FATAL_ERROR "LeakSanitizer reported no leak:\n${errors}")
endif()
string(REPLACE "Direct leak of" ";Direct leak of" reports "${errors}")
# Each block by the function that leaked it, and the library that called that function.
set(owners "LeakProbe::leakFromScript" "ExposedWindow::exposeEvent")
set(libraries "libQt5WebKit.so" "libqoffscreen.so")
foreach(index RANGE 1)
    list(GET owners ${index} owner)
    list(GET libraries ${index} library)
    set(found "")
    foreach(report IN LISTS reports)
        string(FIND "${report}" "${owner}" at)
        if(report MATCHES "^Direct leak of" AND NOT at EQUAL -1)
            set(found "${report}")
        endif()
    endforeach()
    if(NOT found)
        message(FATAL_ERROR "LeakSanitizer did not report the block leaked in ${owner}:\n${errors}")
    endif()
    string(FIND "${found}" "${library}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The stack of the block leaked in ${owner} does not reach ${library}: "
            "the leak proves nothing about its suppressions (run it under \"./scripts/test asan\")."
            "\n${found}")
    endif()
    message("reported: ${owner}, reached through ${library}")
endforeach()
string(REGEX MATCHALL "(Direct|Indirect) leak of" leaks "${errors}")
list(LENGTH leaks count)
if(NOT count EQUAL 2)
    message(FATAL_ERROR "LeakSanitizer reported ${count} leaks, not the probe's two:\n${errors}")
endif()
