#include "vexakey/host/route_listing.h"

#include <algorithm>

#include "listing_file.h"

namespace vexakey::host {
namespace {

constexpr std::string_view kDefaultRouteMark = " 0.0.0.0 ";
constexpr std::string_view kAnyAddress = "0.0.0.0";
constexpr std::string_view kDefaultGatewayLabel = "Default Gateway:";
constexpr std::string_view kMetricLabel = "Metric";
constexpr std::string_view kVistaRule = "================";
constexpr std::string_view kVistaTableEnd = "===========";
constexpr std::size_t kFieldMax = 19;

// One line of the listing: its text (without "\r", cut to kRouteLineMax) and where
// the line after it starts.
struct Line {
  std::string_view text;
  std::size_t next = 0;
};

// The line that starts at `start`; nothing when no line end follows.
std::optional<Line> LineAt(std::string_view listing, std::size_t start) {
  if (start >= listing.size()) return std::nullopt;
  const std::size_t end = listing.find('\n', start);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view text = listing.substr(start, end - start);
  if (text.ends_with('\r')) text.remove_suffix(1);
  return Line{text.substr(0, kRouteLineMax), end + 1};
}

// Where the line holding `position` starts.
std::size_t LineStart(std::string_view listing, std::size_t position) {
  const std::size_t newline = listing.rfind('\n', position);
  return newline == std::string_view::npos ? 0 : newline + 1;
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool IsDefaultRoute(const RouteFields& fields) {
  return fields.destination == kAnyAddress && fields.netmask == kAnyAddress;
}

// Appends up to the table's size.
void AppendAddress(std::vector<std::string>& addresses, const std::string& address) {
  if (addresses.size() < static_cast<std::size_t>(kMaxLocalAddresses)) addresses.push_back(address);
}

// The text after the last blank of the "Default Gateway:" line; nothing when there is
// no such line or the text is shorter than two characters.
std::optional<std::string> DefaultGateway(std::string_view listing) {
  const std::size_t label = listing.find(kDefaultGatewayLabel);
  if (label == std::string_view::npos) return std::nullopt;
  std::string_view line = listing.substr(LineStart(listing, label));
  line = line.substr(0, line.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  line = line.substr(0, kRouteLineMax);
  const std::size_t blank = line.rfind(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view gateway = line.substr(blank + 1);
  if (gateway.size() < 2) return std::nullopt;
  return std::string(gateway);
}

// What a route line means for the reading.
enum class LineVerdict { kGoOn, kTableEnd, kBroken };

// Reads route lines from `start` until the table ends; true when it ended as a table
// does (a line that does not start with a blank, or a line `on_line` calls the end),
// false when a line without its end, an empty line or a broken route line stopped it.
template <typename OnLine>
bool ReadRouteLines(std::string_view listing, std::size_t start, OnLine on_line) {
  std::size_t position = start;
  while (true) {
    const auto line = LineAt(listing, position);
    if (!line || line->text.empty()) return false;
    const LineVerdict verdict = on_line(line->text);
    if (verdict != LineVerdict::kGoOn) return verdict == LineVerdict::kTableEnd;
    position = line->next;
    if (position >= listing.size() || listing[position] != ' ') return true;
  }
}

std::vector<std::string> ParseXpListing(std::string_view listing) {
  const auto default_gateway = DefaultGateway(listing);
  if (!default_gateway) return {};
  const std::size_t metric = listing.find(kMetricLabel);
  if (metric == std::string_view::npos || listing.size() - metric < 9) return {};
  std::size_t start = metric + kMetricLabel.size() + 2;
  while (start < listing.size() && IsBlankOrTab(listing[start])) ++start;

  std::vector<std::string> addresses, others;
  const bool table_ended = ReadRouteLines(listing, start, [&](std::string_view text) {
    if (!Contains(text, kDefaultRouteMark)) return LineVerdict::kGoOn;
    const auto fields = SplitRouteLine(text);
    if (!fields) return LineVerdict::kBroken;
    if (IsDefaultRoute(*fields)) {
      AppendAddress(fields->gateway == *default_gateway ? addresses : others, fields->interface);
    }
    return LineVerdict::kGoOn;
  });
  // A broken reading keeps what reached the table; the other routes come only after a
  // table that ended as tables do.
  if (!table_ended) return addresses;
  for (auto other = others.rbegin(); other != others.rend(); ++other) AppendAddress(addresses, *other);
  return addresses;
}

// Where the first route line of the Vista layout starts: after the third rule line and
// the two lines that follow it.
std::optional<std::size_t> VistaRoutesStart(std::string_view listing) {
  std::size_t position = 0;
  for (int rule = 0; rule < 3; ++rule) {
    const std::size_t found = listing.find(kVistaRule, position);
    if (found == std::string_view::npos) return std::nullopt;
    const auto line = LineAt(listing, LineStart(listing, found));
    if (!line) return std::nullopt;
    position = line->next;
  }
  for (int skipped = 0; skipped < 2; ++skipped) {
    const auto line = LineAt(listing, position);
    if (!line) return std::nullopt;
    position = line->next;
  }
  return position;
}

std::vector<std::string> ParseVistaListing(std::string_view listing) {
  const auto start = VistaRoutesStart(listing);
  if (!start) return {};
  std::vector<std::string> addresses;
  ReadRouteLines(listing, *start, [&](std::string_view text) {
    if (!Contains(text, kDefaultRouteMark)) {
      return Contains(text, kVistaTableEnd) ? LineVerdict::kTableEnd : LineVerdict::kGoOn;
    }
    const auto fields = SplitRouteLine(text);
    if (!fields) return LineVerdict::kBroken;
    if (IsDefaultRoute(*fields)) AppendAddress(addresses, fields->interface);
    return LineVerdict::kGoOn;
  });
  return addresses;
}

}  // namespace

RouteListingLayout LayoutOfClass(std::string_view os_class) {
  return os_class == "vista" ? RouteListingLayout::kVista : RouteListingLayout::kXp;
}

std::optional<RouteFields> SplitRouteLine(std::string_view line) {
  std::size_t position = 0;
  while (position < line.size() && IsBlankOrTab(line[position])) ++position;
  std::string fields[4];
  for (std::string& field : fields) {
    const std::size_t blank = line.find(' ', position);
    if (blank == std::string_view::npos) return std::nullopt;
    std::string_view text = line.substr(position, blank - position);
    if (text.ends_with('\t')) text.remove_suffix(1);
    field = std::string(text.substr(0, kFieldMax));
    position = blank;
    while (position < line.size() && IsBlankOrTab(line[position])) ++position;
  }
  return RouteFields{fields[0], fields[1], fields[2], fields[3],
                     std::string(line.substr(position).substr(0, kFieldMax))};
}

std::vector<std::string> ParseRouteListing(std::string_view listing, RouteListingLayout layout) {
  return layout == RouteListingLayout::kVista ? ParseVistaListing(listing) : ParseXpListing(listing);
}

void ParseRoutePrint(LocalAddressTable& table, const std::filesystem::path& directory, std::string_view os_class) {
  table.Clear();
  const auto listing = TakeListingFile(directory, kRouteListingFile);
  if (!listing) return;
  for (const std::string& address : ParseRouteListing(*listing, LayoutOfClass(os_class))) table.Append(address);
}

}  // namespace vexakey::host
