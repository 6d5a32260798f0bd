# cmake -DNM=... -DDLLTOOL=... -DIMPORT_LIBRARY=<lib.a> -DDLL=<name.dll> -DOUTPUT=<lib.a> -P this
#   Makes a delay-import library with every function of IMPORT_LIBRARY: a program linked with it
#   loads DLL at its first call into it instead of at its start.
execute_process(COMMAND "${NM}" -g --defined-only "${IMPORT_LIBRARY}"
                OUTPUT_VARIABLE symbols ERROR_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${IMPORT_LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]* T [^\n]*" functions "${symbols}")
set(def "LIBRARY ${DLL}\nEXPORTS\n")
foreach(line IN LISTS functions)
  string(REGEX REPLACE ".* T " "" name "${line}")
  string(APPEND def "${name}\n")
endforeach()
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
file(WRITE "${OUTPUT}.def" "${def}")
execute_process(COMMAND "${DLLTOOL}" --input-def "${OUTPUT}.def" --dllname "${DLL}"
                        --output-delaylib "${OUTPUT}"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${DLLTOOL} could not make ${OUTPUT}")
endif()
