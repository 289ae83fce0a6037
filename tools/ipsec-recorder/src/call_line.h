/* The line the recorder writes for one run of the IPsec tool. */
#ifndef VEXAKEY_IPSEC_RECORDER_CALL_LINE_H
#define VEXAKEY_IPSEC_RECORDER_CALL_LINE_H

#ifdef __cplusplus
extern "C" {
#endif

/* The arguments joined by tabs and ended by a newline, each escaped, the preshared key
 * hidden; to be released with free(). NULL when memory runs out. */
char* FormatCallLine(int argc, const char* const* argv);

#ifdef __cplusplus
}
#endif

#endif
