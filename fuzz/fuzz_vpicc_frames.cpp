// What vpcd sends the virtual card, however it arrives: the framing must cut the stream
// into exactly the messages it holds, never read past them, and classify each. Input:
// a byte giving the size of the pieces the stream arrives in, then the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "vexakey/vexatoken/vpicc_framing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::size_t piece = data[0] % 16 + 1;
  const std::span<const uint8_t> stream(data + 1, size - 1);
  vexakey::vexatoken::FrameReader reader;
  vexakey::vexatoken::Bytes reframed;
  std::size_t fed = 0;
  while (fed < stream.size()) {
    const std::size_t take = std::min(piece, stream.size() - fed);
    reader.Feed(stream.subspan(fed, take));
    fed += take;
    while (auto message = reader.Next()) {
      (void)vexakey::vexatoken::Classify(*message);
      const auto framed = vexakey::vexatoken::Frame(*message);
      if (!framed) std::abort();  // a message read is never too long to frame
      reframed.insert(reframed.end(), framed->begin(), framed->end());
    }
  }
  // The messages handed out are the stream's beginning, and what is left is the rest.
  if (reframed.size() + reader.pending() != stream.size()) std::abort();
  for (std::size_t i = 0; i < reframed.size(); ++i) {
    if (reframed[i] != stream[i]) std::abort();
  }
  return 0;
}
