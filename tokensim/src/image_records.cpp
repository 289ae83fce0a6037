#include "image_records.h"

#include <algorithm>
#include <string_view>

#include "file_system.h"
#include "key_store.h"
#include "vexakey/tokensim/factory.h"

namespace vexakey::tokensim::records {

namespace {

enum DirectoryTag : std::uint16_t { kDirId = 1, kDirParent = 2, kDirConditions = 3, kDirName = 4, kDirFile = 5 };
enum FileTag : std::uint16_t { kFileId = 1, kFileType = 2, kFileShortId = 3, kFileConditions = 4, kFileContents = 5 };
enum KeyTag : std::uint16_t { kKeyId = 1, kKeyType = 2, kKeyAttributes = 3, kKeyValue = 4 };

constexpr std::size_t kMaxFileSize = 0xFFFF;  // CREATE EF carries the size in 2 bytes

// One field of a nested record: how to take its value, and whether it must be there.
template <class Record>
struct Field {
  std::uint16_t tag;
  std::string_view name;
  bool required;
  bool (*apply)(std::span<const std::uint8_t>, Record&, std::string&);
};

template <class Record, std::size_t N>
std::string ReadFields(std::span<const std::uint8_t> bytes, const Field<Record> (&fields)[N], Record& out) {
  std::array<bool, N> seen{};
  tlv::Reader reader(bytes);
  std::string nested_error;
  while (auto record = reader.Next()) {
    const auto field = std::find_if(std::begin(fields), std::end(fields),
                                    [&](const Field<Record>& f) { return f.tag == record->tag; });
    if (field == std::end(fields)) continue;  // written by a newer version
    if (!field->apply(record->value, out, nested_error)) {
      return nested_error.empty() ? "bad " + std::string(field->name) : nested_error;
    }
    seen[static_cast<std::size_t>(field - std::begin(fields))] = true;
  }
  if (reader.Malformed()) return "malformed field";
  for (std::size_t i = 0; i < N; ++i) {
    if (fields[i].required && !seen[i]) return std::string(fields[i].name) + " missing";
  }
  return {};
}

bool TakeU16(std::span<const std::uint8_t> v, std::uint16_t& out) {
  const auto value = tlv::AsU16(v);
  if (value) out = *value;
  return value.has_value();
}

bool TakeU8(std::span<const std::uint8_t> v, std::uint8_t& out) {
  const auto value = tlv::AsU8(v);
  if (value) out = *value;
  return value.has_value();
}

bool TakePair(std::span<const std::uint8_t> v, std::uint8_t& first, std::uint8_t& second) {
  if (v.size() != 2) return false;
  first = v[0];
  second = v[1];
  return true;
}

constexpr Field<ElementaryFile> kFileFields[] = {
    {kFileId, "file identifier", true,
     [](auto v, ElementaryFile& f, std::string&) { return TakeU16(v, f.id); }},
    {kFileType, "file type", true, [](auto v, ElementaryFile& f, std::string&) { return TakeU8(v, f.type); }},
    {kFileShortId, "short identifier", true,
     [](auto v, ElementaryFile& f, std::string&) { return TakeU8(v, f.short_id); }},
    {kFileConditions, "file access conditions", true,
     [](auto v, ElementaryFile& f, std::string&) { return TakePair(v, f.read_condition, f.write_condition); }},
    {kFileContents, "file contents", true,
     [](auto v, ElementaryFile& f, std::string&) {
       if (v.size() > kMaxFileSize) return false;
       f.contents.assign(v.begin(), v.end());
       return true;
     }},
};

bool AddFile(std::span<const std::uint8_t> v, Directory& d, std::string& error) {
  // Each file costs at least its header; more files than the chip could hold is damage,
  // and stopping here keeps a hostile image from making the checks below slow.
  if ((d.files.size() + 2) * kFileHeaderCost > kChipCapacity) {
    error = "more files than the chip holds";
    return false;
  }
  ElementaryFile file;
  error = ReadFields(v, kFileFields, file);
  if (!error.empty()) {
    error = "file: " + error;
    return false;
  }
  d.files.push_back(std::move(file));
  return true;
}

constexpr Field<Directory> kDirectoryFields[] = {
    {kDirId, "directory identifier", true, [](auto v, Directory& d, std::string&) { return TakeU16(v, d.id); }},
    {kDirParent, "parent directory", false,
     [](auto v, Directory& d, std::string&) {
       std::uint16_t parent = 0;
       if (!TakeU16(v, parent)) return false;
       d.parent = parent;
       return true;
     }},
    {kDirConditions, "directory access conditions", true,
     [](auto v, Directory& d, std::string&) { return TakePair(v, d.create_condition, d.delete_condition); }},
    {kDirName, "directory name", false,
     [](auto v, Directory& d, std::string&) {
       if (v.size() > kMaxMfNameLength) return false;
       d.name.assign(v.begin(), v.end());
       return true;
     }},
    {kDirFile, "file", false, AddFile},
};

constexpr Field<KeyRecord> kKeyFields[] = {
    {kKeyId, "key identifier", true, [](auto v, KeyRecord& k, std::string&) { return TakeU8(v, k.id); }},
    {kKeyType, "key type", true, [](auto v, KeyRecord& k, std::string&) { return TakeU8(v, k.type); }},
    {kKeyAttributes, "key attributes", true,
     [](auto v, KeyRecord& k, std::string&) {
       if (v.size() != k.attributes.size()) return false;
       std::copy(v.begin(), v.end(), k.attributes.begin());
       return true;
     }},
    {kKeyValue, "key value", true,
     [](auto v, KeyRecord& k, std::string&) {
       if (v.empty() || v.size() > kMaxKeyValueLength) return false;
       k.value.assign(v.begin(), v.end());
       return true;
     }},
};

std::string CheckMf(const Directory& mf) {
  if (mf.id != kMasterFileId || mf.parent) return "the first directory is not the MF";
  if (mf.name.size() < kMinMfNameLength) return "MF name too short";
  return {};
}

std::string CheckDirectory(const TokenImage& image, std::size_t index) {
  const Directory& directory = image.directories[index];
  if (directory.id == kMasterFileId || !directory.parent) return "second MF";
  if (!directory.name.empty()) return "directory other than the MF has a name";
  // The parent must come earlier: that rules out cycles and dangling parents.
  const auto earlier = std::span(image.directories).first(index);
  const auto same_id = [&](std::uint16_t id) {
    return std::any_of(earlier.begin(), earlier.end(), [&](const Directory& d) { return d.id == id; });
  };
  if (same_id(directory.id)) return "two directories with one identifier";
  if (!same_id(*directory.parent)) return "directory without its parent";
  return {};
}

std::string CheckFiles(const TokenImage& image, const Directory& directory) {
  for (std::size_t i = 0; i < directory.files.size(); ++i) {
    const ElementaryFile& file = directory.files[i];
    if (!fs::FileTypeKnown(file.type, image.model)) return "unknown file type";
    if (file.short_id > fs::kMaxShortId) return "short identifier out of range";
    if (file.id == kMasterFileId || fs::FindDirectory(image, file.id)) return "file identifier taken by a directory";
    if (fs::FindFile(directory, file.id) != i) return "two files with one identifier";
  }
  return {};
}

std::string CheckFileSystem(const TokenImage& image) {
  if (image.directories.empty()) return image.activated ? "activated without an MF" : "";
  if (std::string error = CheckMf(image.directories.front()); !error.empty()) return error;
  for (std::size_t i = 0; i < image.directories.size(); ++i) {
    if (i > 0) {
      if (std::string error = CheckDirectory(image, i); !error.empty()) return error;
    }
    if (std::string error = CheckFiles(image, image.directories[i]); !error.empty()) return error;
  }
  if (fs::UsedSpace(image) > kChipCapacity) return "files exceed the chip's memory";
  return {};
}

std::string CheckKeys(const TokenImage& image) {
  if (image.keys.empty()) return {};
  const ElementaryFile* key_file = fs::KeyFile(image);
  if (key_file == nullptr) return "keys without a key file";
  if (keys::StoredBytes(image.keys) > key_file->contents.size()) return "keys exceed the key file";
  for (std::size_t i = 0; i < image.keys.size(); ++i) {
    const KeyRecord& key = image.keys[i];
    if (keys::CheckRecord(key, image.model) != keys::RecordProblem::kNone) return "key record not valid for this model";
    if (keys::FindKey(image, key.id, key.type) != i) return "two keys with one identifier and type";
  }
  return {};
}

// Features that belong to some models only.
std::string CheckModelFeatures(const TokenImage& image) {
  if (image.hid_channel && image.model != 4) return "HID channel on a model other than 4";
  const bool block_ciphers = image.model >= 3;
  if (!block_ciphers && image.cipher_capability) return "cipher capability on a model without block ciphers";
  if (!block_ciphers && !(image.ssf33_current_key.empty() && image.scb2_current_key.empty())) {
    return "block-cipher key on a model without block ciphers";
  }
  return {};
}

}  // namespace

void PutDirectory(tlv::Writer& out, std::uint16_t tag, const Directory& directory) {
  tlv::Writer body;
  body.PutU16(kDirId, directory.id);
  if (directory.parent) body.PutU16(kDirParent, *directory.parent);
  body.Put(kDirConditions, std::array{directory.create_condition, directory.delete_condition});
  if (!directory.name.empty()) body.Put(kDirName, directory.name);
  for (const ElementaryFile& file : directory.files) {
    tlv::Writer fields;
    fields.PutU16(kFileId, file.id);
    fields.PutU8(kFileType, file.type);
    fields.PutU8(kFileShortId, file.short_id);
    fields.Put(kFileConditions, std::array{file.read_condition, file.write_condition});
    fields.Put(kFileContents, file.contents);
    body.Put(kDirFile, fields.bytes());
  }
  out.Put(tag, body.bytes());
}

void PutKey(tlv::Writer& out, std::uint16_t tag, const KeyRecord& key) {
  tlv::Writer body;
  body.PutU8(kKeyId, key.id);
  body.PutU8(kKeyType, key.type);
  body.Put(kKeyAttributes, key.attributes);
  body.Put(kKeyValue, key.value);
  out.Put(tag, body.bytes());
}

std::string ReadDirectory(std::span<const std::uint8_t> bytes, Directory& directory) {
  std::string error = ReadFields(bytes, kDirectoryFields, directory);
  return error.empty() ? error : "directory: " + error;
}

std::string ReadKey(std::span<const std::uint8_t> bytes, KeyRecord& key) {
  std::string error = ReadFields(bytes, kKeyFields, key);
  return error.empty() ? error : "key: " + error;
}

std::string CheckImage(const TokenImage& image) {
  if (std::string error = CheckFileSystem(image); !error.empty()) return error;
  if (std::string error = CheckModelFeatures(image); !error.empty()) return error;
  return CheckKeys(image);
}

}  // namespace tokensim::records