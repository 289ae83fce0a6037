// What a feature the dialog hands work to answers.
#pragma once

#include <string>

namespace vexakey::app {

// kRefused: the outside party refused what the user entered (a PIN the key refused), a
// failure that the failure rules count; kFailure counts nothing.
enum class FeatureResult { kSuccess, kFailure, kRefused, kNotAvailable };

// The message a user sees when an action needs a feature that is not available yet.
std::string NotAvailableText(int language);

}  // namespace vexakey::app