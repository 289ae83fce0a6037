// Where libcurl reads the system's certificates from. The bundle file is parsed whole
// on every run (some 150 certificates: tens of milliseconds, most of a request to a
// router on the local network), while the hashed directory holds the same certificates
// and is read lazily, only the issuer a chain asks for. So the directory is used alone
// when libcurl knows one; without it the bundle stays, as dropping it would leave no
// system trust at all.
#pragma once

namespace vexakey::getweb {

struct SystemTrust {
  const char* bundle = nullptr;     // for CURLOPT_CAINFO; null: none
  const char* directory = nullptr;  // for CURLOPT_CAPATH; null: none
};

// From libcurl's built-in defaults (either may be null).
SystemTrust ChooseSystemTrust(const char* built_in_bundle, const char* built_in_directory);

}  // namespace vexakey::getweb