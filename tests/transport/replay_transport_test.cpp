// The replay back end under the transport's C functions: traced and masked like the
// others.
#include <gtest/gtest.h>

#include "trace_masking_check.h"
#include "vexakey/transport/replay_transport.h"

namespace {

TEST(ReplayTrace, CommandsAndAnswersInHexWithPinDataHidden) {
  vexakey::transport::Load({{0x3B, 0x00},
                            {},
                            {{{}, 0x6D00}, {{}, 0x6982}, {{}, 0x6982}, {vexakey::transport::Bytes(8, 0x5A), 0x9000}},
                            false});
  test_support::ExpectMaskedTrace(vexakey::transport::kReaderName);
}

}  // namespace
