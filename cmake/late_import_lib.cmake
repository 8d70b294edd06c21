# Makes an import library whose functions load their DLL on first call
# (dlltool's delay-import form) out of the toolchain's ordinary import
# library of the same DLL: every function it names, by name.
#   cmake -DNM=... -DDLLTOOL=... -DIMPORT_LIB=libuser32.a -DDLL=user32.dll
#         -DOUTPUT=libuser32_late.a -P late_import_lib.cmake
foreach(var NM DLLTOOL IMPORT_LIB DLL OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "late_import_lib.cmake: ${var} not given")
  endif()
endforeach()

execute_process(COMMAND ${NM} -g --defined-only ${IMPORT_LIB}
  OUTPUT_VARIABLE symbols ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${IMPORT_LIB}")
endif()
# The code symbols ("T _MessageBoxW@16"); data exports have none and can't
# be loaded late anyway.
string(REGEX MATCHALL "[0-9a-f]+ T _[^\n]+" lines "${symbols}")
set(exports "")
foreach(line ${lines})
  string(REGEX REPLACE "^[0-9a-f]+ T _" "" name "${line}")
  list(APPEND exports "${name}")
endforeach()
list(REMOVE_DUPLICATES exports)
list(LENGTH exports count)
if(count EQUAL 0)
  message(FATAL_ERROR "${IMPORT_LIB} names no function")
endif()
list(JOIN exports "\n" body)
set(def "${OUTPUT}.def")
file(WRITE ${def} "LIBRARY ${DLL}\nEXPORTS\n${body}\n")
# -k: the DLL exports the names without the stack size of the symbols.
execute_process(COMMAND ${DLLTOOL} -d ${def} -D ${DLL} -k -y ${OUTPUT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${DLLTOOL} could not make ${OUTPUT}")
endif()
