#include "call_line.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The key argument follows "-a" and starts with "P:". */
static int IsPresharedKey(const char* previous, const char* argument) {
  return previous != NULL && strcmp(previous, "-a") == 0 && strncmp(argument, "P:", 2) == 0;
}

/* Room for an argument escaped: at most two characters for each. */
static size_t EscapedRoom(const char* argument) { return 2 * strlen(argument); }

static char* AppendEscaped(char* out, const char* argument) {
  for (const char* c = argument; *c != '\0'; ++c) {
    const char* escape = *c == '\\' ? "\\\\" : *c == '\t' ? "\\t" : *c == '\n' ? "\\n" : NULL;
    if (escape != NULL) {
      *out++ = escape[0];
      *out++ = escape[1];
    } else {
      *out++ = *c;
    }
  }
  return out;
}

char* FormatCallLine(int argc, const char* const* argv) {
  enum { kHiddenKeyRoom = 48 }; /* "P:[<up to 20 digits> bytes hidden]" */
  size_t size = 2;
  for (int i = 0; i < argc; ++i) size += EscapedRoom(argv[i]) + kHiddenKeyRoom + 1;
  char* line = malloc(size);
  if (line == NULL) return NULL;
  char* out = line;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) *out++ = '\t';
    if (IsPresharedKey(i > 0 ? argv[i - 1] : NULL, argv[i])) {
      const int written = snprintf(out, kHiddenKeyRoom, "P:[%zu bytes hidden]", strlen(argv[i]) - 2);
      out += written > 0 ? written : 0;
    } else {
      out = AppendEscaped(out, argv[i]);
    }
  }
  *out++ = '\n';
  *out = '\0';
  return line;
}
