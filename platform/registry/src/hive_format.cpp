#include <charconv>
#include <set>

#include "vexakey/base/hex.h"
#include "vexakey/platform/registry_hive.h"

namespace vexakey::platform {

namespace {

constexpr std::string_view kFirstLine = "vexakey-hive 1";
constexpr std::string_view kLastLine = "end";

// Folds A to Z only, whatever the locale; other bytes pass unchanged, so names that differ in the
// case of an accented letter stay different.
char FoldChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The quote and the percent sign are left out because they end a field and start an escape.
bool IsPlainChar(unsigned char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '%'; }

void AppendQuoted(std::string* out, std::string_view bytes) {
  *out += '"';
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsPlainChar(byte)) {
      *out += c;
    } else {
      *out += '%';
      *out += base::HexDigit(byte >> 4, base::HexCase::kUpper);
      *out += base::HexDigit(byte, base::HexCase::kUpper);
    }
  }
  *out += '"';
}

// The view borrows the vector's bytes, so it must not outlive the vector or a change to it.
std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string HexText(const std::vector<std::uint8_t>& bytes) { return base::Hex(bytes, base::HexCase::kLower); }

// Little-endian, as Windows stores a dword.
std::uint32_t DwordOf(const std::vector<std::uint8_t>& data) {
  // Missing bytes count as zero and those after the fourth are ignored: 01 02 gives 0x0201, which
  // is 513.
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < 4 && i < data.size(); ++i) number |= static_cast<std::uint32_t>(data[i]) << (8 * i);
  return number;
}

// The inverse of DwordOf for four bytes: 443 is 0x1BB and becomes BB 01 00 00.
std::vector<std::uint8_t> DwordBytes(std::uint32_t number) {
  return {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
          static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
}

// Reads the fields of one line from left to right; every method fails on the first
// byte that is not what the format puts there.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : rest_(line) {}

  // Nothing is consumed on a mismatch, so DecodeLine can try one word after another on the same
  // reader.
  bool Word(std::string_view word) {
    if (!rest_.starts_with(word)) return false;
    rest_.remove_prefix(word.size());
    return true;
  }

  bool Quoted(std::string* bytes) {
    if (!Word("\"")) return false;
    bytes->clear();
    while (!rest_.empty() && rest_.front() != '"') {
      const auto c = static_cast<unsigned char>(rest_.front());
      if (c == '%') {
        if (rest_.size() < 3 || base::HexDigitValue(rest_[1]) < 0 || base::HexDigitValue(rest_[2]) < 0) return false;
        *bytes += static_cast<char>(base::HexDigitValue(rest_[1]) * 16 + base::HexDigitValue(rest_[2]));
        rest_.remove_prefix(3);
      } else if (IsPlainChar(c)) {
        *bytes += static_cast<char>(c);
        rest_.remove_prefix(1);
      } else {
        return false;
      }
    }
    return Word("\"");
  }

  // A decimal number without sign or leading zeros that fits 32 bits.
  bool Decimal(std::uint32_t* number) {
    const char* end = rest_.data() + rest_.size();
    // from_chars takes no sign for an unsigned type and reports 4294967296 as out of range. "0"
    // passes the test below, "007" does not.
    const auto [stop, error] = std::from_chars(rest_.data(), end, *number);
    const std::size_t length = static_cast<std::size_t>(stop - rest_.data());
    if (error != std::errc() || length == 0 || (length > 1 && rest_.front() == '0')) return false;
    rest_.remove_prefix(length);
    return true;
  }

  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

bool HexBytes(std::string_view hex, std::vector<std::uint8_t>* bytes) {
  auto decoded = base::DecodeHex(hex);
  if (!decoded) return false;
  *bytes = std::move(*decoded);
  return true;
}

// The data part of a value line, after its type word and name.
bool ValueData(LineReader* reader, std::uint32_t type, std::vector<std::uint8_t>* data) {
  if (type == kRegDword) {
    std::uint32_t number = 0;
    if (!reader->Decimal(&number)) return false;
    *data = DwordBytes(number);
    return true;
  }
  std::string quoted;
  if (!reader->Quoted(&quoted)) return false;
  // Binary data passes two layers: the quoted field is unescaped first, then its text is read as
  // hex pairs.
  if (type == kRegBinary) return HexBytes(quoted, data);
  data->assign(quoted.begin(), quoted.end());
  return true;
}

struct TypeWord {
  std::string_view word;
  std::uint32_t type;
};
// The space belongs to each word, so a longer word that merely starts with "sz" does not match.
constexpr TypeWord kTypeWords[] = {{"sz ", kRegSz}, {"binary ", kRegBinary}, {"dword ", kRegDword}};

class Decoder {
 public:
  DecodedHive Run(std::string_view text) {
    if (text.size() > kMaxHiveFileBytes) return Fail("larger than " + std::to_string(kMaxHiveFileBytes) + " bytes");
    std::string_view line;
    // NextLine wants a newline, so a header without one fails here as well.
    if (!NextLine(&text, &line) || line != kFirstLine) return Fail("not a hive file of version 1");
    while (NextLine(&text, &line)) {
      if (line == kLastLine) {
        if (!text.empty()) return Fail("text after the end line");
        return {std::move(hive_), {}};
      }
      if (!DecodeLine(line)) return Fail(error_);
    }
    // A file cut exactly between two lines would otherwise pass for a complete, smaller hive.
    return Fail("no end line (the file is cut short)");
  }

 private:
  bool NextLine(std::string_view* text, std::string_view* line) {
    const std::size_t newline = text->find('\n');
    // A last piece without a newline is not handed out as a line, so a file cut within a line also
    // ends up at the missing end line.
    if (newline == std::string_view::npos) return false;
    *line = text->substr(0, newline);
    text->remove_prefix(newline + 1);
    ++line_number_;
    return true;
  }

  DecodedHive Fail(const std::string& why) const {
    return {std::nullopt, "line " + std::to_string(line_number_) + ": " + why};
  }

  bool Error(std::string why) {
    error_ = std::move(why);
    return false;
  }

  bool DecodeLine(std::string_view line) {
    LineReader reader(line);
    if (reader.Word("key ")) return DecodeKey(&reader);
    for (const TypeWord& type_word : kTypeWords) {
      if (reader.Word(type_word.word)) return DecodeValue(&reader, type_word.type);
    }
    return Error("unknown line");
  }

  bool DecodeKey(LineReader* reader) {
    std::string path;
    if (!reader->Quoted(&path) || !reader->AtEnd()) return Error("malformed key line");
    if (!IsValidKeyPath(path)) return Error("invalid key path");
    std::string folded = path;
    for (char& c : folded) c = FoldChar(c);
    // The set holds only paths that had a key line, so it is this set, not the hive, that decides
    // what counts as listed twice.
    if (!named_keys_.insert(std::move(folded)).second) return Error("key listed twice");
    key_ = &hive_.AddKey(path);
    // Tested after the key is added: exactly kMaxHiveKeys keys pass, one more fails.
    if (hive_.KeyCount() > kMaxHiveKeys) return Error("more than " + std::to_string(kMaxHiveKeys) + " keys");
    return true;
  }

  bool DecodeValue(LineReader* reader, std::uint32_t type) {
    // Value lines carry no path; they belong to the key line before them.
    if (!key_) return Error("value before any key");
    HiveValue value;
    value.type = type;
    if (!reader->Quoted(&value.name) || !reader->Word(" ") || !ValueData(reader, type, &value.data) ||
        !reader->AtEnd()) {
      return Error("malformed value line");
    }
    if (!IsValidValueName(value.name) || !IsValidValueData(type, value.data.size())) return Error("invalid value");
    // The separator keeps pairs apart that would otherwise join to the same text, such as key "a"
    // with value "bc" and key "ab" with value "c".
    std::string folded = key_->path + '\0' + value.name;  // neither may hold a NUL
    for (char& c : folded) c = FoldChar(c);
    if (!named_values_.insert(std::move(folded)).second) return Error("value listed twice in its key");
    key_->values.push_back(std::move(value));
    return true;
  }

  Hive hive_;
  HiveKey* key_ = nullptr;  // the key of the last key line; map nodes stay put
  std::set<std::string> named_keys_;    // lower case, as listed
  std::set<std::string> named_values_;  // lower case: key path, NUL, value name
  std::size_t line_number_ = 0;
  std::string error_;
};

}  // namespace

DecodedHive DecodeHive(std::string_view text) { return Decoder().Run(text); }

std::string EncodeHive(const Hive& hive) {
  std::string out(kFirstLine);
  out += '\n';
  for (const HiveKey* key : hive.Keys()) {
    out += "key ";
    AppendQuoted(&out, key->path);
    out += '\n';
    for (const HiveValue& value : key->values) {
      switch (value.type) {
        case kRegDword: out += "dword "; break;
        case kRegBinary: out += "binary "; break;
        default: out += "sz "; break;
      }
      AppendQuoted(&out, value.name);
      out += ' ';
      if (value.type == kRegDword) {
        out += std::to_string(DwordOf(value.data));
      } else if (value.type == kRegBinary) {
        out += '"' + HexText(value.data) + '"';
      } else {
        AppendQuoted(&out, AsText(value.data));
      }
      out += '\n';
    }
  }
  // The newline after the end line is required, as the decoder does not see a line without it.
  out += kLastLine;
  out += '\n';
  return out;
}

}  // namespace vexakey::platform