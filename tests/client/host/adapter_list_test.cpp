// The adapter list, the primary adapter, MAC binding and the MACs of soft-key mode, on a
// scripted adapter table.
#include "vexakey/host/adapter_list.h"

#include <gtest/gtest.h>

#include <ostream>

#include "vexakey/host/host_texts.h"
#include "vexakey/host/local_macs.h"
#include "vexakey/host/mac_binding.h"
#include "vexakey/platform/fake_adapter_table.h"
#include "vexakey/profile/account_profile.h"
#include "vexakey/state/program_state.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::host {
namespace {

using vexakey::platform::AdapterEntry;

AdapterEntry Entry(std::vector<std::uint8_t> mac, std::string address, std::string gateway = "") {
  // The adapters share one name because the tests tell them apart by MAC and address. A gateway
  // left out is an empty string.
  return AdapterEntry{"eth", std::move(mac), std::move(address), std::move(gateway)};
}

// Both MACs contain hex letters; with digits alone, upper and lower case would look the same and
// the tests of letter case would show nothing.
const std::vector<std::uint8_t> kMacA = {0x00, 0x0c, 0x29, 0x1a, 0x2b, 0x3c};
const std::vector<std::uint8_t> kMacB = {0x02, 0xfc, 0x00, 0x00, 0xab, 0x01};
constexpr const char* kMacTextA = "00-0C-29-1A-2B-3C";
constexpr const char* kMacTextB = "02-FC-00-00-AB-01";

class AdapterTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state::g_nLanguage = 0;
    worker::g_szMsgBoxText.Set("");
    worker::g_szProgressText.Set("");
  }
  void Adapters(std::vector<AdapterEntry> entries) { table_.SetAdapters(std::move(entries)); }

  // Until a test fills it, the table reports no adapter; the tests that expect "No available NIC!"
  // rely on that.
  platform::FakeAdapterTable table_;
};

TEST(MacText, FirstSixBytesUpperCaseJoinedByDashes) {
  EXPECT_EQ(MacText(kMacA), kMacTextA);
  // Bytes after the sixth are dropped, so the closing 02 and 03 do not show. No bytes at all still
  // give six pairs, all zero.
  const std::vector<std::uint8_t> eight = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01, 0x02, 0x03};
  EXPECT_EQ(MacText(eight), "DE-AD-BE-EF-00-01");
  EXPECT_EQ(MacText({}), "00-00-00-00-00-00");
}

struct PrimaryCase {
  const char* name;
  std::vector<AdapterEntry> adapters;
  // Empty means that no adapter may be chosen, and the returned list must then be empty too.
  std::optional<std::string> primary_address;
};

// Cases show by name in test listings.
void PrintTo(const PrimaryCase& c, std::ostream* out) { *out << c.name; }

class PrimaryAdapterCases : public AdapterTableTest, public ::testing::WithParamInterface<PrimaryCase> {};

TEST_P(PrimaryAdapterCases, SelectTheirPrimary) {
  Adapters(GetParam().adapters);
  // False asks for the primary adapter alone, so the list holds one entry or none; true lists them
  // all.
  const AdapterList primary = GetAdapterList(table_, false);
  if (!GetParam().primary_address) {
    EXPECT_TRUE(primary.empty());
    return;
  }
  ASSERT_EQ(primary.size(), 1u);
  EXPECT_EQ(primary[0].address, *GetParam().primary_address);
}

// Together the cases fix the order of preference. The first adapter with both an address and a
// gateway wins, even over a later one that also has both. Failing that, the last adapter with an
// address is taken, so of two without a gateway the second is kept. An all-zero address counts as
// none, and a gateway beside it does not help.
INSTANTIATE_TEST_SUITE_P(
    AdapterList, PrimaryAdapterCases,
    ::testing::Values(
        PrimaryCase{"address_without_gateway_then_both",
                    {Entry(kMacA, "192.168.1.7"), Entry(kMacB, "10.0.0.5", "10.0.0.1")}, "10.0.0.5"},
        PrimaryCase{"two_without_gateway_keeps_the_later",
                    {Entry(kMacA, "192.168.1.7"), Entry(kMacB, "10.0.0.5")}, "10.0.0.5"},
        PrimaryCase{"first_with_both_wins",
                    {Entry(kMacA, "192.168.1.7", "192.168.1.1"), Entry(kMacB, "10.0.0.5", "10.0.0.1")}, "192.168.1.7"},
        PrimaryCase{"no_address_is_never_kept",
                    {Entry(kMacA, "10.0.0.5"), Entry(kMacB, "0.0.0.0", "10.0.0.1")}, "10.0.0.5"},
        PrimaryCase{"only_no_address", {Entry(kMacA, "0.0.0.0"), Entry(kMacB, "0.0.0.0", "10.0.0.1")}, std::nullopt},
        PrimaryCase{"no_adapter", {}, std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(AdapterTableTest, AllListsEveryAdapterInOrderWithItsMacText) {
  Adapters({Entry(kMacA, "0.0.0.0"), Entry(kMacB, "10.0.0.5", "10.0.0.1")});
  // The adapter without an address stays in the full list, though it could never be the primary
  // one.
  EXPECT_EQ(GetAdapterList(table_, true),
            (AdapterList{{kMacTextA, "0.0.0.0", ""}, {kMacTextB, "10.0.0.5", "10.0.0.1"}}));
  // Having no table at all is a different state from a table with no entries, yet both must end in
  // an empty list.
  table_.SetAdapters(std::nullopt);
  EXPECT_TRUE(GetAdapterList(table_, true).empty());
}

TEST_F(AdapterTableTest, NetworkCheckOfTheLoginPages) {
  Adapters({});
  EXPECT_EQ(CheckNetwork(table_), NetworkState::kNoNic);
  table_.SetAdapters(std::nullopt);
  EXPECT_EQ(CheckNetwork(table_), NetworkState::kNoNic);
  // An adapter that exists but has no address is reported as disconnected, not as missing.
  Adapters({Entry(kMacA, "0.0.0.0")});
  EXPECT_EQ(CheckNetwork(table_), NetworkState::kDisconnected);
  // A first adapter without an address does not hide a connected one after it.
  Adapters({Entry(kMacA, "0.0.0.0"), Entry(kMacB, "10.0.0.5", "10.0.0.1")});
  EXPECT_EQ(CheckNetwork(table_), NetworkState::kReady);
}

struct BindingCase {
  const char* name;
  const char* mode;
  const char* mac1;
  const char* mac2;
  bool applies;
  // Looked at only when the binding applies; the other cases hold false as a filler.
  bool passes;
};

// Cases show by name in test listings.
void PrintTo(const BindingCase& c, std::ostream* out) { *out << c.name; }

class MacBindingCases : public AdapterTableTest, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(MacBindingCases, CheckTheirBinding) {
  Adapters({Entry(kMacA, "192.168.1.7"), Entry(kMacB, "10.0.0.5", "10.0.0.1")});
  profile::AccountProfile profile;
  profile.mac_binding_count = GetParam().mode;
  profile.mac1 = GetParam().mac1;
  profile.mac2 = GetParam().mac2;
  EXPECT_EQ(MacBindingApplies(profile), GetParam().applies);
  if (!GetParam().applies) return;
  EXPECT_EQ(CheckMacBinding(table_, profile), GetParam().passes);
  EXPECT_EQ(worker::g_szProgressText.Get(), GetParam().passes ? "" : std::string(kMacNotValid.en));
}

// Mode 1 compares only the first MAC, so a match in the second does not help; mode 2 accepts
// either. The comparison is by exact text: adapter MACs are written in upper case, and a profile
// MAC in lower case fails even with the same digits.
INSTANTIATE_TEST_SUITE_P(
    MacBinding, MacBindingCases,
    ::testing::Values(BindingCase{"mode_0_never_applies", "0", kMacTextA, kMacTextB, false, false},
                      BindingCase{"both_unset_never_applies", "2", kUnsetMac, kUnsetMac, false, false},
                      BindingCase{"mode_1_first_mac", "1", kMacTextB, kUnsetMac, true, true},
                      BindingCase{"mode_1_ignores_the_second", "1", "11-22-33-44-55-66", kMacTextA, true, false},
                      BindingCase{"mode_2_with_mac1_unset", "2", kUnsetMac, kMacTextA, true, true},
                      BindingCase{"mode_2_neither", "2", "11-22-33-44-55-66", "AA-BB-CC-DD-EE-FF", true, false},
                      BindingCase{"lower_case_never_matches", "1", "02-fc-00-00-ab-01", kUnsetMac, true, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(AdapterTableTest, MacBindingWithoutAdaptersSaysNoNicInTheLanguageInUse) {
  state::g_nLanguage = 2;
  profile::AccountProfile profile;
  profile.mac_binding_count = "1";
  profile.mac1 = kMacTextA;
  EXPECT_FALSE(CheckMacBinding(table_, profile));
  EXPECT_EQ(worker::g_szProgressText.Get(), "No available NIC!");
  EXPECT_EQ(worker::g_szMsgBoxText.Get(), "沒有偵測到可用的網卡");
}

TEST_F(AdapterTableTest, SoftKeyMacWithoutLocalAddressesIsUpperCaseWithoutSeparators) {
  Adapters({Entry(kMacA, "192.168.1.7"), Entry(kMacB, "10.0.0.5", "10.0.0.1")});
  // With an empty table the address passed as the third argument is entered as the only row, and
  // its adapter's MAC goes beside it.
  LocalAddressTable table;
  ASSERT_TRUE(DetectLocalMacs(table_, table, "10.0.0.5"));
  EXPECT_EQ(table.count, 1);
  EXPECT_EQ(table.ip[0], "10.0.0.5");
  EXPECT_EQ(table.mac[0], "02FC0000AB01");
}

TEST_F(AdapterTableTest, SoftKeyMacsOfListedAddressesAreLowerCaseWithDashes) {
  Adapters({Entry(kMacA, "192.168.1.7"), Entry(kMacB, "10.0.0.5", "10.0.0.1")});
  LocalAddressTable table;
  // Listed in the reverse of the adapter order, so the test fails if MACs are stored by adapter
  // position and not beside their own address.
  table.Append("10.0.0.5");
  table.Append("192.168.1.7");
  ASSERT_TRUE(DetectLocalMacs(table_, table, "10.0.0.5"));
  // The same adapter gives 02FC0000AB01 when the table starts empty. Code that compares these MACs
  // must allow for both forms.
  EXPECT_EQ(table.mac[0], "02-fc-00-00-ab-01");
  EXPECT_EQ(table.mac[1], "00-0c-29-1a-2b-3c");
}

TEST_F(AdapterTableTest, SoftKeyMacDetectionFailures) {
  LocalAddressTable table;
  EXPECT_FALSE(DetectLocalMacs(table_, table, "10.0.0.5"));
  EXPECT_EQ(worker::g_szProgressText.Get(), "No available NIC!");

  Adapters({Entry(kMacA, "192.168.1.7")});
  table.Append("192.168.1.7");
  table.Append("172.16.0.9");  // no adapter carries it
  EXPECT_FALSE(DetectLocalMacs(table_, table, "192.168.1.7"));
  EXPECT_EQ(worker::g_szProgressText.Get(), "Detect MAC of NIC fail!");

  LocalAddressTable none;
  EXPECT_FALSE(DetectLocalMacs(table_, none, "10.9.9.9"));
  EXPECT_EQ(none.count, 1);
}

}  // namespace
}  // namespace vexakey::host
