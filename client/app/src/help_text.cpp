/*
 * Holds one help text for each edition and tells whether the command line asks for it. A caller
 * tests the arguments with AsksForHelp and then prints what HelpText returns. Neither function
 * needs the window, the settings or a key, so both can run before the rest of the program starts.
 */
#include "help_text.h"

namespace vexakey::app {
namespace {

// A raw string: line breaks and column spacing are printed just as they stand, and the last line
// break ends the output. The limits quoted, such as descriptors 0 to 1023 and 19 characters for a
// PIN, are plain words that nothing here enforces, so a change to the command line's rules must be
// repeated here.
constexpr std::string_view kUserHelp = R"(usage: vexakey [-A [--pin-fd N | -P:<pin>]]
       vexakey --help

VexaKey, the user edition, connects this PC to a branch office network through an
IPsec tunnel once the USB key is in a reader and its PIN typed in. Started without
arguments it opens its window on the PIN page (on the soft-key page when the last
start used a soft key and no USB key is inserted).

  -A            the start at login: log in with the PIN kept for auto connect (or
                the PIN given), the window hidden, and connect
  --pin-fd N    the PIN is the first line read from the open descriptor N (0 to
                1023); the descriptor is closed before anything else runs
  -P:<pin>      the PIN itself, the rest of the command line, at most 19
                characters; every user can read a command line while the program
                loads, so use it only where nobody else can look
  --help        this text

The program may be started by any path or link: it finds the rest of its base
directory by its own file. Each edition runs once per machine; a second start ends
at once. The tunnel is strongSwan's: charon must be running and this user in the
group of its socket.

Files (nothing is written beside the program):
  $XDG_STATE_HOME/vexakey/Vexakey.txt
        the log (else ~/.local/state/vexakey/Vexakey.txt)
  $XDG_RUNTIME_DIR/vexakey/VexaKey/
        the work folder getweb runs in (else ~/.cache/vexakey/run/VexaKey/)
  $XDG_RUNTIME_DIR/vexakey/vexakey.conf
        the tunnel's connection file, while connected
  $XDG_CONFIG_HOME/vexakey/
        the settings (else ~/.config/vexakey/)

Environment:
  VEXAKEY_TRANSPORT   pcsc (the readers of pcscd) or sim (simulated readers); unset:
                      sim when VEXAKEY_SIM_DIR is set, else pcsc
  VEXAKEY_SIM_DIR     the simulation directory of simulated readers
  QT_QPA_PLATFORM     offscreen runs the window without a display

Exit status:
  0  ended
  2  bad command line (the reason on standard error, never the PIN)
)";

// The paragraphs on environment and base directory repeat those of the user text instead of
// sharing them, so an edit to one usually belongs in both. The work folder differs by its last
// part, VexaKeyAdmin.
constexpr std::string_view kAdminHelp = R"(usage: vexakey-admin
       vexakey-admin --help

VexaKeyAdmin, the administrator edition of VexaKey, provisions USB keys: with a key
in a reader, type its PIN, log in to the branch router with its own web login, pick
a group account on the group page, and Export erases the key and writes the
account profile and the access code to it. vexakey-provision does the same from a
terminal.

  --help        this text

The program may be started by any path or link: it finds the rest of its base
directory by its own file. Each edition runs once per machine; a second start ends
at once. The router's CA certificate, when the system's certificate store lacks
it, goes in tools/getweb-trust.pem of the base directory; the installed package
links that to /etc/vexakey/getweb-trust.pem.

Files (nothing is written beside the program; this edition keeps no log):
  $XDG_RUNTIME_DIR/vexakey/VexaKeyAdmin/
        the work folder getweb runs in (else ~/.cache/vexakey/run/VexaKeyAdmin/)

Environment:
  VEXAKEY_TRANSPORT   pcsc (the readers of pcscd) or sim (simulated readers); unset:
                      sim when VEXAKEY_SIM_DIR is set, else pcsc
  VEXAKEY_SIM_DIR     the simulation directory of simulated readers
  QT_QPA_PLATFORM     offscreen runs the window without a display

Exit status:
  0  ended
  2  bad command line
)";

}  // namespace

// The size is tested first so that index 1 exists, and the null test comes before the string_view,
// which must not be built from null. "vexakey --help" has size 2 and matches; "vexakey -A --help"
// has size 3 and does not.
bool AsksForHelp(std::span<char* const> arguments) {
  return arguments.size() == 2 && arguments[1] && std::string_view(arguments[1]) == "--help";
}

// The view points at a constant with static lifetime, so it may be kept.
std::string_view HelpText(bool administrator) { return administrator ? kAdminHelp : kUserHelp; }

}  // namespace vexakey::app
