# The libraries a program loads at its start (the loader's list, as ldd prints it) must hold none of UNWANTED:
# libpq and its chain load only when a server database is used, qpdf only when a PDF is written, Qt Charts only
# when the year chart is shown, libxlsxwriter only when a workbook is written. Each program must list EXPECTED,
# else the list was not read and the check would prove nothing.
# Run as: cmake -DPROGRAMS=a|b -DEXPECTED=libQt6Core.so -DUNWANTED=libpq.so|libqpdf.so -P CheckStartLibraries.cmake
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
string(REPLACE "|" ";" UNWANTED "${UNWANTED}")

set(faults "")
foreach(program ${PROGRAMS})
  execute_process(COMMAND ldd "${program}" RESULT_VARIABLE result OUTPUT_VARIABLE loaded ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ldd ${program} failed (${result}): ${errors}")
  endif()
  foreach(library ${EXPECTED})
    string(FIND "${loaded}" "${library}" at)
    if(at EQUAL -1)
      list(APPEND faults "${program} does not list ${library}: the list is not what this check expects")
    endif()
  endforeach()
  foreach(library ${UNWANTED})
    string(FIND "${loaded}" "${library}" at)
    if(NOT at EQUAL -1)
      list(APPEND faults "${program} loads ${library} at its start")
    endif()
  endforeach()
endforeach()
if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "${faults}")
endif()
