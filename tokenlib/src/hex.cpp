/*
 * Converts single hex digits; HexDigit uses only the low four bits of its argument.
 */
#include "hex.h"

namespace utapi {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char HexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0x0F]; }

}  // namespace utapi
