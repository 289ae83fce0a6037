// Brings a newly made token to the state a key leaves the factory in: formatted through
// the token library with the factory label, PINs and retry counts.
#pragma once

#include <filesystem>
#include <string>

namespace vexakey::vexatoken {

inline constexpr const char* kFactoryLabel = "HyddYxmn";
inline constexpr const char* kFactoryPin = "5937";
inline constexpr unsigned kFactoryRetries = 15;

// Formats the image at path in a private reader of its own, so the user's readers and
// tokens are not touched. Returns "" or an error text.
std::string FormatAsFactory(const std::filesystem::path& image);

}  // namespace vexakey::vexatoken