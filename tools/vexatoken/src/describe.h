// What a simulated chip holds, as text for the user. Key values are never shown.
#pragma once

#include <string>

#include "vexakey/tokensim/token_image.h"

namespace vexakey::vexatoken {

std::string DescribeImage(const tokensim::TokenImage& image);

}  // namespace vexakey::vexatoken