// The route table listings of "route print" in the 2000/XP and the Vista/7 layouts.
// The fixtures in listings/ are shaped like the real command's output (CR LF lines).
#include "vexakey/host/route_listing.h"

#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <sstream>

#include "temp_dir.h"

namespace vexakey::host {
namespace {

using Addresses = std::vector<std::string>;

// Feeds route listings, some from fixture files and some built line by line, to ParseRouteListing
// and compares the interface addresses it returns, order included. XpListing and VistaListing put
// route lines between the headers and rule lines that the two layouts look for, so a case can vary
// one thing at a time. SplitRouteLine is checked by itself, and ParseRoutePrint from the file on
// disk to the filled LocalAddressTable.
std::string Fixture(const std::string& name) {
  // Binary mode keeps the CR LF line ends as stored. A file that can't be opened gives an empty
  // string.
  std::ifstream file(std::string(VEXAKEY_HOST_LISTINGS) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Joins lines with CR LF, the last one too.
std::string Crlf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const auto line : lines) text.append(line).append("\r\n");
  return text;
}

std::string XpRoute(const std::string& gateway, const std::string& interface) {
  return "          0.0.0.0          0.0.0.0  " + gateway + "  " + interface + "       20";
}

// The tail follows the last route directly. The default one names the gateway the XP rules need
// and, having no leading blank, also ends the table.
std::string XpListing(const std::vector<std::string>& routes, const std::string& tail = "Default Gateway:    10.0.0.1\r\n") {
  std::string text = Crlf({"Active Routes:", "Network Destination        Netmask          Gateway       Interface  Metric"});
  for (const auto& route : routes) text += route + "\r\n";
  return text + tail;
}

TEST(RouteListing, XpPutsTheDefaultGatewaysInterfaceFirstThenTheOthersLastFirst) {
  EXPECT_EQ(ParseRouteListing(Fixture("xp_route_print.txt"), RouteListingLayout::kXp),
            (Addresses{"10.0.0.5", "172.16.0.9", "192.168.1.7"}));
}

TEST(RouteListing, VistaKeepsTheListingOrderWhateverTheGateway) {
  EXPECT_EQ(ParseRouteListing(Fixture("vista_route_print.txt"), RouteListingLayout::kVista),
            (Addresses{"192.168.5.23", "10.8.0.44"}));
}

TEST(RouteListing, TheLayoutDecidesTheOrder) {
  // The XP listing has the three rule lines the Vista rules look for: listing order.
  EXPECT_EQ(ParseRouteListing(Fixture("xp_route_print.txt"), RouteListingLayout::kVista),
            (Addresses{"10.0.0.5", "192.168.1.7", "172.16.0.9"}));
  // The Vista listing has no "Default Gateway:" line: the XP rules find nothing.
  EXPECT_EQ(ParseRouteListing(Fixture("vista_route_print.txt"), RouteListingLayout::kXp), Addresses{});
}

struct XpCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string listing;
  Addresses expected;
};

// Cases show by name in test listings.
void PrintTo(const XpCase& c, std::ostream* out) { *out << c.name; }

class XpListingCases : public ::testing::TestWithParam<XpCase> {};

TEST_P(XpListingCases, GiveTheirTable) {
  EXPECT_EQ(ParseRouteListing(GetParam().listing, RouteListingLayout::kXp), GetParam().expected);
}

std::vector<XpCase> XpCases() {
  const std::string via_gateway = XpRoute("10.0.0.1", "10.0.0.5");
  const std::string other_a = XpRoute("192.168.1.1", "192.168.1.7");
  const std::string other_b = XpRoute("172.16.0.1", "172.16.0.9");
  std::vector<std::string> eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back(XpRoute("10.0.0.1", "10.0.0." + std::to_string(i + 10)));
  Addresses first_ten;
  for (int i = 0; i < 10; ++i) first_ten.push_back("10.0.0." + std::to_string(i + 10));
  // The interface field runs past the 79th character, so the line cannot be split.
  const std::string too_long = "          0.0.0.0          0.0.0.0         10.0.0.1                   10.0.0.77       20";
  return {
      {"missing_default_gateway", XpListing({via_gateway}, "Persistent Routes:\r\n"), {}},
      {"one_character_default_gateway", XpListing({via_gateway}, "Default Gateway:    1\r\n"), {}},
      {"no_metric_header", Crlf({via_gateway, "Default Gateway:    10.0.0.1"}), {}},
      // The reading ends at a line without its end: the other routes never come.
      {"listing_ends_early", "Default Gateway:    10.0.0.1\r\n" + XpListing({via_gateway, other_a}, "") + other_b,
       {"10.0.0.5"}},
      {"table_ends_at_a_line_without_a_leading_blank",
       XpListing({via_gateway, other_a, "Default Gateway:    10.0.0.1", other_b}, ""), {"10.0.0.5", "192.168.1.7"}},
      {"eleventh_entry_ignored", XpListing(eleven), first_ten},
      {"line_past_79_characters_ends_the_reading", XpListing({via_gateway, too_long, other_a}), {"10.0.0.5"}},
      {"tab_before_the_blank_is_not_part_of_a_field",
       XpListing({"          0.0.0.0\t 0.0.0.0  10.0.0.1\t 10.0.0.5\t 20"}), {"10.0.0.5"}},
      {"only_default_routes_count",
       XpListing({"         10.0.0.0    255.255.255.0         10.0.0.5        10.0.0.5       20", via_gateway}),
       {"10.0.0.5"}},
  };
}

// The lambda names each test after its case, as in
// RouteListing/XpListingCases.GiveTheirTable/eleventh_entry_ignored, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(RouteListing, XpListingCases, ::testing::ValuesIn(XpCases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Writes the three rule lines that must come before the routes. The tail is the caller's: a
// closing rule line, or nothing, so that an unfinished line can be added.
std::string VistaListing(const std::vector<std::string>& routes, const std::string& tail) {
  const std::string rule(75, '=');
  std::string text = Crlf({rule, "Interface List", rule, "", "IPv4 Route Table", rule, "Active Routes:",
                           "Network Destination        Netmask          Gateway       Interface  Metric"});
  for (const auto& route : routes) text += route + "\r\n";
  return text + tail;
}

TEST(RouteListing, VistaEdgeCases) {
  const std::string rule = std::string(75, '=') + "\r\n";
  const std::string a = "          0.0.0.0          0.0.0.0      192.168.5.1    192.168.5.23     25";
  const std::string b = "          0.0.0.0          0.0.0.0         10.8.0.1       10.8.0.44     10";
  std::vector<std::string> eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back("          0.0.0.0          0.0.0.0  10.8.0.1  10.8.0." + std::to_string(i) + "  10");
  EXPECT_EQ(ParseRouteListing(VistaListing({a, b}, rule), RouteListingLayout::kVista), (Addresses{"192.168.5.23", "10.8.0.44"}));
  EXPECT_EQ(ParseRouteListing(VistaListing({a}, "") + b, RouteListingLayout::kVista), Addresses{"192.168.5.23"});
  EXPECT_EQ(ParseRouteListing(VistaListing(eleven, rule), RouteListingLayout::kVista).size(), 10u);
  // Only two rule lines: no table at all.
  EXPECT_EQ(ParseRouteListing(Crlf({std::string(75, '='), "Interface List", std::string(75, '='), "Active Routes:", "header", a}),
                              RouteListingLayout::kVista),
            Addresses{});
}

TEST(RouteListing, SplitsRouteLinesIntoFiveFields) {
  // Tabs beside the blanks are dropped from the first four fields, while the metric takes all that
  // remains, blank included.
  const auto fields = SplitRouteLine("   0.0.0.0  \t 0.0.0.0\t 10.0.0.1 10.0.0.5   20 x");
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->destination, "0.0.0.0");
  EXPECT_EQ(fields->netmask, "0.0.0.0");
  EXPECT_EQ(fields->gateway, "10.0.0.1");
  EXPECT_EQ(fields->interface, "10.0.0.5");
  EXPECT_EQ(fields->metric, "20 x");
  // No blank follows the fourth field, so there is no metric and the line is refused as a whole.
  EXPECT_FALSE(SplitRouteLine("0.0.0.0 0.0.0.0 10.0.0.1 10.0.0.5"));
  // An overlong destination is cut, here from 25 characters to 19, and the line is still accepted.
  EXPECT_EQ(SplitRouteLine(std::string(25, 'x') + " a b c d")->destination, std::string(19, 'x'));
}

TEST(RouteListing, ParseRoutePrintReadsAndDeletesTheFile) {
  const test_support::TempDir dir;
  std::ofstream(dir.path() / "route.txt", std::ios::binary) << Fixture("vista_route_print.txt");
  LocalAddressTable table;
  // A leftover entry: the parse must replace the table, not add to it, so the count below is 2 and
  // not 3.
  table.Append("192.0.2.99");
  ParseRoutePrint(table, dir.path(), "vista");
  EXPECT_EQ(table.count, 2);
  EXPECT_EQ(table.ip[0], "192.168.5.23");
  EXPECT_EQ(table.ip[1], "10.8.0.44");
  EXPECT_EQ(table.ip[2], "");
  // The file is used up by the call, which is why the second call finds no listing.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "route.txt"));

  // Without a listing the table is only emptied.
  ParseRoutePrint(table, dir.path(), "vista");
  EXPECT_EQ(table.count, 0);
  EXPECT_EQ(table.ip[0], "");
}

}  // namespace
}  // namespace vexakey::host
