# Turns the built IPsec tool stand-in into the client's tool resources: a C++ source
# with one byte array per resource, each a tool resource container (file name, NUL,
# 32-bit little-endian byte count, the program bytes).
#
#   cmake -DPROGRAM=<built program> -DTEMPLATE=<.cpp.in> -DOUTPUT=<.cpp> -P EmbedIpsecTool.cmake
foreach(_required PROGRAM TEMPLATE OUTPUT)
  if(NOT DEFINED ${_required})
    message(FATAL_ERROR "EmbedIpsecTool.cmake needs -D${_required}=...")
  endif()
endforeach()

# Hex digit pairs as a C++ initializer list, sixteen bytes to a line.
function(_hex_to_initializer hex out_var)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," list "${hex}")
  string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)  # CMake's regular expressions know no {16}
  string(REGEX REPLACE "(${line})" "\\1\n" list "${list}")
  set(${out_var} "${list}" PARENT_SCOPE)
endfunction()

# The four bytes of a count, least significant first, as hex digit pairs.
function(_count_hex count out_var)
  set(hex "")
  foreach(shift 0 8 16 24)
    math(EXPR byte "(${count} >> ${shift}) & 255" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${byte}" 2 -1 digits)
    string(LENGTH "${digits}" length)
    if(length EQUAL 1)
      set(digits "0${digits}")
    endif()
    string(APPEND hex "${digits}")
  endforeach()
  set(${out_var} "${hex}" PARENT_SCOPE)
endfunction()

file(READ "${PROGRAM}" program_hex HEX)
file(SIZE "${PROGRAM}" program_size)
_count_hex(${program_size} count_hex)

function(_container file_name out_var)
  string(HEX "${file_name}" name_hex)
  _hex_to_initializer("${name_hex}00${count_hex}${program_hex}" bytes)
  set(${out_var} "${bytes}" PARENT_SCOPE)
endfunction()

_container("ipsecpol.exe" IDR_2K_BYTES)
_container("ipseccmd.exe" IDR_XP_BYTES)
get_filename_component(RECORDER_NAME "${PROGRAM}" NAME)
# Written every time, so the output is never older than the program it came from.
file(READ "${TEMPLATE}" template)
string(CONFIGURE "${template}" source @ONLY)
file(WRITE "${OUTPUT}" "${source}")
