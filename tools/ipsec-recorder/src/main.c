/* Stands in for the Windows IPsec policy tool that the client writes out as
 * "SetIPSec.exe" and runs: it changes nothing on this system, it only appends the
 * arguments it was started with to "ipsec-tool-calls.txt" beside its own executable,
 * so that what the client asked of the tool can be checked.
 *
 * One line per run: the arguments, argv[0] included, separated by a tab; a backslash,
 * tab or newline inside an argument is written as \\, \t or \n. The preshared key
 * (the argument after "-a" that starts with "P:") is written as "P:[n bytes hidden]".
 * The file is made 0600 and each line goes out under an exclusive lock, so lines of
 * runs at the same time never mix. The exit code is always 0, as the client does not
 * read it. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include "call_line.h"

static const char kCallsFile[] = "ipsec-tool-calls.txt";

/* The directory of this program's file, with a trailing '/'; NULL when unknown. */
static char* OwnDirectory(void) {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return NULL;
  path[length] = '\0';
  char* slash = strrchr(path, '/');
  if (slash == NULL) return NULL;
  slash[1] = '\0';
  return strdup(path);
}

static int WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, text, length);
    if (written <= 0) return -1;
    text += written;
    length -= (size_t)written;
  }
  return 0;
}

static void AppendLine(const char* directory, const char* line) {
  const size_t size = strlen(directory) + sizeof kCallsFile;
  char* path = malloc(size);
  if (path == NULL) return;
  snprintf(path, size, "%s%s", directory, kCallsFile);
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  free(path);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX) == 0) {
    (void)WriteAll(fd, line, strlen(line));
  }
  close(fd);
}

int main(int argc, char** argv) {
  char* directory = OwnDirectory();
  char* line = FormatCallLine(argc, (const char* const*)argv);
  if (directory != NULL && line != NULL) AppendLine(directory, line);
  free(line);
  free(directory);
  return 0;
}
