# cmake -DHELP2MAN=<help2man> -DPROGRAM=<program> -DINCLUDE=<NAME.h2m>
#       -DDATE=<YYYY-MM-DD> -DOUTPUT=<NAME.6> -P manual.cmake
#
# Writes a program's manual page (section 6) from its own --help and
# --version, so that the page says what the program says, with the
# sections of INCLUDE around them. The page still holds the @...@ names of
# the folders that only the install knows (install_configured.cmake fills
# them in). A date of our own rather than the day of the build, so that
# every build writes the same page.

foreach(var HELP2MAN PROGRAM INCLUDE DATE OUTPUT)
    if(NOT ${var})
        message(FATAL_ERROR "manual.cmake needs -D${var}=...")
    endif()
endforeach()

execute_process(
    COMMAND "${HELP2MAN}" --no-info --section=6 --include=${INCLUDE} --output=${OUTPUT}.part "${PROGRAM}"
    RESULT_VARIABLE result
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
    file(REMOVE "${OUTPUT}.part")
    message(FATAL_ERROR "help2man failed on ${PROGRAM} (${result}): ${errors}")
endif()

file(READ "${OUTPUT}.part" page)
# help2man dates the page by the month of the build, in a form that
# mandoc cannot read.
string(REGEX REPLACE "(\n\\.TH [^\n]* \"6\" )\"[^\"\n]*\"" "\\1\"${DATE}\"" page "${page}")
# It takes any word that starts with a dash for an option: a negative
# score ("4453 -2 367") is a number.
string(REGEX REPLACE "\\\\fB\\\\-([0-9]+)\\\\fR" "\\\\-\\1" page "${page}")
file(WRITE "${OUTPUT}.part" "${page}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
