// What a feature the dialog hands work to answers, and how a feature that is not in
// place yet says so.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace client {

// kRefused: the outside party refused what the user entered (a PIN the key refused), a
// failure that the failure rules count; kFailure counts nothing.
enum class FeatureResult { kSuccess, kFailure, kRefused, kNotAvailable };

// Where a feature that is not available yet is reported (one line per call).
using FeatureLog = std::function<void(std::string_view line)>;

// The base of the "not available yet" stand-ins: logs "<name>: not available yet"
// (to standard error by default) and answers kNotAvailable.
class NotYetAvailable {
 public:
  explicit NotYetAvailable(FeatureLog log = {});

 protected:
  FeatureResult Report(std::string_view name) const;

 private:
  FeatureLog log_;
};

// The message a user sees when an action needs a feature that is not available yet.
std::string NotAvailableText(int language);

}  // namespace client
