#include "vexakey/profile/account_profile.h"

namespace vexakey::profile {

namespace {

// Walks a record field by field; every field ends with ",".
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : rest_(text) {}

  // The next field, or nullopt when no comma closes it.
  std::optional<std::string_view> Next() {
    const auto comma = rest_.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view field = rest_.substr(0, comma);
    rest_.remove_prefix(comma + 1);
    return field;
  }
  bool StartsWith(std::string_view prefix) const { return rest_.starts_with(prefix); }
  // The last field may lack its comma.
  std::string_view Remainder() const {
    const auto comma = rest_.find(',');
    return comma == std::string_view::npos ? rest_ : rest_.substr(0, comma);
  }

 private:
  std::string_view rest_;
};

std::string Cut(std::string_view text, std::size_t capacity) { return std::string(text.substr(0, capacity)); }

bool StartsMacGroup(const FieldReader& reader) {
  return reader.StartsWith("0,") || reader.StartsWith("1,") || reader.StartsWith("2,");
}

// A "label=value" field; a port must not be empty.
std::optional<std::string_view> LabelledValue(FieldReader& reader, std::string_view label, bool may_be_empty) {
  const auto field = reader.Next();
  if (!field || (!may_be_empty && field->size() <= label.size())) return std::nullopt;
  return field->substr(label.size());
}

bool ReadMacGroupAndPort(FieldReader& reader, AccountProfile& profile) {
  const auto count = reader.Next(), mac1 = reader.Next(), mac2 = reader.Next();
  if (!count || !mac1 || !mac2) return false;
  profile.mac_binding_count = Cut(*count, kMacCountCapacity);
  profile.mac1 = Cut(*mac1, kMacCapacity);
  profile.mac2 = Cut(*mac2, kMacCapacity);
  if (!reader.StartsWith("port=")) return true;
  const auto port = LabelledValue(reader, "port=", false);
  if (!port) return false;
  profile.port = Cut(*port, kPortCapacity);
  if (!reader.StartsWith("winserip=")) return true;
  // A key provisioned without a WINS server carries "winserip=," and must still read.
  const auto wins = LabelledValue(reader, "winserip=", true);
  if (!wins) return false;
  profile.wins_server = Cut(*wins, kWinsCapacity);
  return true;
}

}  // namespace

bool ParseProfileRecord(std::string_view record, AccountProfile& profile) {
  record = record.substr(0, record.find('\0'));
  FieldReader reader(record);
  std::optional<std::string_view> fields[9];
  for (auto& field : fields) {
    field = reader.Next();
    if (!field) return false;
  }
  profile.user_name = Cut(*fields[0], kNameCapacity);
  profile.password = Cut(*fields[1], kNameCapacity);
  // Empty router addresses are skipped: the others are packed from the first up.
  std::size_t address = 0;
  for (auto& slot : profile.router_address) slot.clear();
  for (int i = 2; i < 6; ++i) {
    if (!fields[i]->empty()) profile.router_address[address++] = Cut(*fields[i], kNameCapacity);
  }
  profile.version = Cut(*fields[6], kVersionCapacity);
  profile.group_name = Cut(*fields[7], kNameCapacity);
  profile.host_name = Cut(*fields[8], kNameCapacity);

  const AccountProfile defaults;
  profile.mac_binding_count = defaults.mac_binding_count;
  profile.mac1 = defaults.mac1;
  profile.mac2 = defaults.mac2;
  profile.port = defaults.port;
  profile.wins_server = defaults.wins_server;
  // An older record has no MAC group, port or WINS field: its tenth field is the
  // certificate.
  if (StartsMacGroup(reader) && !ReadMacGroupAndPort(reader, profile)) return false;
  profile.server_certificate = Cut(reader.Remainder(), kCertificateCapacity);
  return true;
}

std::optional<std::string> BuildProfileRecord(const AccountProfile& p) {
  const std::string* fields[] = {&p.user_name,         &p.password,          &p.router_address[0],
                                 &p.router_address[1], &p.router_address[2], &p.router_address[3],
                                 &p.version,           &p.group_name,        &p.host_name,
                                 &p.mac_binding_count, &p.mac1,              &p.mac2,
                                 &p.port,              &p.wins_server,       &p.server_certificate};
  std::string record;
  for (const std::string* field : fields) {
    if (field->find(',') != std::string::npos) return std::nullopt;
    if (field == &p.port) record += "port=";
    if (field == &p.wins_server) record += "winserip=";
    record += *field;
    record += ',';
  }
  if (record.size() > kMaxRecordLength) return std::nullopt;
  return record;
}

}  // namespace vexakey::profile