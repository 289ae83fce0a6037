// The key jobs of the dialog thread: the PIN login, the PIN change, the erase to the
// factory state and the challenge answer. Each brackets its token work with connect,
// begin, end and disconnect, and tells its outcome through the window it runs for.
#pragma once

#include <string>
#include <string_view>

namespace vexakey::key {

// What a key job needs from the dialog.
class KeyJobWindow {
 public:
  virtual ~KeyJobWindow() = default;
  // A message box with an OK button; returns when it is closed.
  virtual void ShowKeyMessage(std::string_view text) = 0;
  // The action and back buttons (1025, 1026), and the tray menu in line with them.
  virtual void EnableActionButtons(bool enabled) = 0;
  // Ends the client (the last step of a failure rule).
  virtual void ExitClient() = 0;
};

// What a login does with a key whose officer PIN is not the default PIN: the user
// edition fails ("Fail to find USB key"); the administrator edition, which provisions
// keys, resets it to the factory state (erase, then format with the default PIN as both
// PINs) and goes on.
enum class OfficerPinMismatch { kFail, kResetKey };

// How a PIN check ended. Only a PIN the key itself refused counts toward the erase of the
// failure rules: an empty field, a missing key, reader or smart-card service, or a key
// that did not answer proves nothing about the PIN.
enum class PinCheck { kAccepted, kRefused, kNotChecked };

// What the message of a refused PIN adds: nothing, or that one more refusal erases the key.
enum class RefusalWarning { kNone, kLastTry };

// Verifies `pin` as the user PIN of the key in `reader` and gives it fresh tries. On
// success the PIN is remembered (g_RememberedUserPin); on failure the client leaves
// automatic mode. Counting refusals is the caller's; it says when to warn.
PinCheck LoginWithPin(KeyJobWindow& window, const std::string& reader, const std::string& pin,
                      OfficerPinMismatch mismatch = OfficerPinMismatch::kFail,
                      RefusalWarning warning = RefusalWarning::kNone);

// What the third wrong old PIN in a row does: the user edition erases the key, then
// ends; the administrator edition only ends.
enum class ThirdWrongOldPin { kEraseAndEnd, kEnd };

// The Change page on the key in g_szReader. Three old PINs in a row that the key refused
// (counted across calls) end the client, erasing the key first where `third` says so;
// there the second refusal warns of it.
void ChangeUserPin(KeyJobWindow& window, const std::string& old_pin, const std::string& new_pin,
                   const std::string& confirm_pin, ThirdWrongOldPin third = ThirdWrongOldPin::kEraseAndEnd);

// Consecutive old PINs the key refused so far; a successful change resets it.
int ChangeFailureCount();
void ResetChangeFailureCount();

// Erases the key in `reader` and formats it with the default PIN as both PINs.
bool EraseKeyToFactory(KeyJobWindow& window, const std::string& reader);

// The key in `reader` encrypts the characters of g_szChallenge with DES key 2;
// g_szResponse becomes the answer as lower-case hex. After a failure g_szResponse
// keeps what it held.
bool AnswerChallenge(KeyJobWindow& window, const std::string& reader);

}  // namespace vexakey::key