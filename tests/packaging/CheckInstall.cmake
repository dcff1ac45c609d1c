# Installs the build into an empty staging folder and compares what lands there with the package's file list; then
# the staged tool saves a workshop identity and writes a certificate from RECORDS (a CSV file whose first record is
# number 000759), which loads the PDF module from the staged folder, never from the build.
# Run as: cmake -DBUILD_DIR=... -DSTAGE=... -DRECORDS=... -DMODULES=lib/<arch>/gpl-attest -P CheckInstall.cmake

file(REMOVE_RECURSE "${STAGE}")
set(ENV{DESTDIR} "${STAGE}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}): ${errors}")
endif()

set(expected
    usr/bin/gpl-attest
    usr/bin/gpl-attest-db
    usr/${MODULES}/libgpl-attest-chart.so
    usr/${MODULES}/libgpl-attest-pdf.so
    usr/${MODULES}/libgpl-attest-xlsx.so
    usr/share/applications/dz.gplattest.GplAttest.desktop
    usr/share/doc/gpl-attest/changelog.gz
    usr/share/doc/gpl-attest/copyright
    usr/share/icons/hicolor/128x128/apps/gpl-attest.png
    usr/share/icons/hicolor/256x256/apps/gpl-attest.png
    usr/share/icons/hicolor/48x48/apps/gpl-attest.png
    usr/share/icons/hicolor/scalable/apps/gpl-attest.svg
    usr/share/man/fr/man1/gpl-attest-db.1.gz
    usr/share/man/man1/gpl-attest-db.1.gz
    usr/share/man/man1/gpl-attest.1.gz
    usr/share/metainfo/dz.gplattest.GplAttest.metainfo.xml)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installedText "${installed}")
  string(REPLACE ";" "\n  " expectedText "${expected}")
  message(FATAL_ERROR "installed files differ.\nInstalled:\n  ${installedText}\nExpected:\n  ${expectedText}")
endif()

# The programs must be real executables, and the metainfo must carry the version, not its placeholder.
foreach(program gpl-attest gpl-attest-db)
  set(path "${STAGE}/usr/bin/${program}")
  file(READ "${path}" magic LIMIT 4 HEX)
  execute_process(COMMAND test -x "${path}" RESULT_VARIABLE notExecutable)
  if(NOT magic STREQUAL "7f454c46" OR NOT notExecutable EQUAL 0)
    message(FATAL_ERROR "/usr/bin/${program} is not an executable program")
  endif()
endforeach()
file(READ "${STAGE}/usr/share/metainfo/dz.gplattest.GplAttest.metainfo.xml" metainfo)
if(metainfo MATCHES "@PROJECT_VERSION@")
  message(FATAL_ERROR "the metainfo's release version was not filled in")
endif()
set(work "${STAGE}/work")
file(MAKE_DIRECTORY "${work}")
set(ENV{LC_ALL} C.UTF-8)
set(ENV{HOME} "${work}")
set(tool "${STAGE}/usr/bin/gpl-attest-db")
# The workshop saves its identity before its first certificate, as the tool asks.
set(identity "identity;name=ATELIER ESSAI;name_ar=ورشة التجربة;approval=N 01/GPL.C/2020;town=Blida")
foreach(step "init;${work}/records.mdb" "import;${RECORDS};--apply" "${identity}"
             "certificate;000759;${work}/certificate.pdf")
  execute_process(COMMAND "${tool}" ${step} --database "${work}/records.mdb" WORKING_DIRECTORY "${work}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed gpl-attest-db ${step} failed (${result}): ${output}${errors}")
  endif()
endforeach()
file(READ "${work}/certificate.pdf" magic LIMIT 5 HEX)
if(NOT magic STREQUAL "255044462d") # "%PDF-"
  message(FATAL_ERROR "the installed gpl-attest-db wrote no PDF file")
endif()
file(REMOVE_RECURSE "${STAGE}")
