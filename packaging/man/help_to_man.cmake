# Makes the manual page of a command from its --help text, so that the two cannot
# disagree: the text goes into DESCRIPTION line for line, unfilled, with roff's special
# characters escaped, and the page is compressed as Debian's policy asks (gzip -9n, no
# name or time stamp inside, so builds are reproducible).
#
# cmake -DPROGRAM=<file> -DCOMMAND=<name> -DSUMMARY=<one line> -DVERSION=<x.y.z>
#       -DSEE_ALSO=<name,name> -DOUTPUT=<page.1.gz> -P help_to_man.cmake
foreach(required PROGRAM COMMAND SUMMARY VERSION OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "help_to_man: ${required} is not set")
  endif()
endforeach()

execute_process(COMMAND ${PROGRAM} --help
  OUTPUT_VARIABLE help RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "help_to_man: ${PROGRAM} --help failed (${status}): ${errors}")
endif()

# Backslashes first, then what a line may not start with, then the minus signs, which
# roff would otherwise print as hyphens that do not paste as options.
function(roff_escape text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(TOUPPER "${COMMAND}" title)
roff_escape("${COMMAND}" name)
roff_escape("${SUMMARY}" summary)
roff_escape("${help}" body)
string(REGEX REPLACE "\n$" "" body "${body}")
set(page ".TH \"${title}\" 1 \"\" \"VexaKey ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${name} \\- ${summary}\n")
string(APPEND page ".SH DESCRIPTION\n.nf\n${body}\n.fi\n")
if(SEE_ALSO)
  string(REPLACE "," ";" SEE_ALSO "${SEE_ALSO}")
  set(references)
  foreach(other IN LISTS SEE_ALSO)
    roff_escape("${other}" other)
    list(APPEND references "\\fB${other}\\fR(1)")
  endforeach()
  list(JOIN references ",\n" references)
  string(APPEND page ".SH SEE ALSO\n${references}\n")
endif()

string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
file(WRITE "${plain}" "${page}")
execute_process(COMMAND gzip -9 -n -f "${plain}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help_to_man: gzip of ${plain} failed")
endif()
