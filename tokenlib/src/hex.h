// Hex digits, as the library reads and writes them.
#pragma once

namespace utapi {

// 0 to 15, or -1 for a character that is not a hex digit (either case).
int HexDigitValue(char c);
// Upper case.
char HexDigit(unsigned value);

}  // namespace utapi
