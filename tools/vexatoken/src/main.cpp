// vexatoken: create, insert, remove, list and inspect simulated tokens; serve one to
// vsmartcard-vpcd so pcscd sees it as a card in a reader.
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "describe.h"
#include "factory_format.h"
#include "foreign_card.h"
#include "vpicc_server.h"
#include "vexakey/base/hex.h"
#include "vexakey/tokensim/image_file.h"
#include "vexakey/vexatoken/token_store.h"

namespace {

using vexakey::vexatoken::TokenStore;

constexpr const char* kUsage = R"(usage: vexatoken <command> [options]

  create <token> [--model 1-4] [--serial 16-hex-digits] [--answer-61xx] [--blank] [--no-hid]
        make a simulated token as it leaves the factory: formatted with the label
        "HyddYxmn", both PINs 5937, 15 tries each (model 2 and a random serial by
        default); --blank leaves the chip empty, without a file system; --no-hid
        makes a model-4 token without its HID device
  insert <token> [--slot N]     put the token into a reader slot (first empty by default)
  remove <token> | --slot N     take a token out of its reader
  list                          reader slots, what they hold, and the tokens in the store
  show <token> | --slot N       what the chip holds
  vpcd <token> [--host H] [--port P]
        play the token as the card in a reader of vsmartcard-vpcd, so pcscd sees it:
        port 35963 (the default) is "Virtual PCD 00 00", 35964 "Virtual PCD 00 01";
        runs until stopped (SIGTERM or Ctrl-C), which pulls the card out again
  foreign-card [--atr hex-digits] [--record file] [--host H] [--port P]
        play a card that is not a VexaKey key in a reader of vpcd, as vpcd does:
        another maker's token's ATR (one like a model-2 key's by default), 6A82
        to every SELECT and 6D00 to every other command; --record appends the
        header and length of each command it receives to the file (never the
        command's data)

<token> is a name in the store ($VEXAKEY_SIM_DIR/tokens/<name>.vxt) or a path to an
image file (containing '/' or ending in ".vxt").
The simulation directory is $VEXAKEY_SIM_DIR (default ~/.local/share/vexakey/sim);
$VEXAKEY_SIM_SLOTS sets the number of readers (default 2).
)";

struct Args {
  std::string command;
  std::vector<std::string> positional;
  std::optional<int> model, slot;
  std::optional<std::string> serial;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  std::optional<std::string> atr, record;
  bool answer61xx = false;
  bool blank = false;
  bool no_hid = false;
};

int Fail(const std::string& message) {
  std::cerr << "vexatoken: " << message << "\n";
  return 1;
}

std::optional<int> ParseInt(const std::string& text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::stoi(text);
}

std::optional<std::uint16_t> ParsePort(const std::string& text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const int port = std::stoi(text);
  if (port < 1 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

// Returns an error text, or "" when the arguments are well formed.
std::string ParseArgs(int argc, char** argv, Args& args) {
  if (argc < 2) return "missing command";
  args.command = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--answer-61xx") {
      args.answer61xx = true;
    } else if (arg == "--blank") {
      args.blank = true;
    } else if (arg == "--no-hid") {
      args.no_hid = true;
    } else if (arg == "--model" || arg == "--slot") {
      auto text = value();
      auto number = text ? ParseInt(*text) : std::nullopt;
      if (!number) return arg + " needs a number";
      (arg == "--model" ? args.model : args.slot) = number;
    } else if (arg == "--port") {
      auto text = value();
      auto number = text ? ParsePort(*text) : std::nullopt;
      if (!number) return "--port needs a port number (1 to 65535)";
      args.port = number;
    } else if (arg == "--host") {
      args.host = value();
      if (!args.host) return "--host needs a host name or address";
    } else if (arg == "--atr" || arg == "--record") {
      (arg == "--atr" ? args.atr : args.record) = value();
      if (!(arg == "--atr" ? args.atr : args.record)) return arg + " needs a value";
    } else if (arg == "--serial") {
      args.serial = value();
      if (!args.serial) return "--serial needs 16 hex digits";
    } else if (arg.starts_with("--")) {
      return "unknown option " + arg;
    } else {
      args.positional.push_back(arg);
    }
  }
  return {};
}

std::string TokenLabel(const TokenStore& store, int slot) {
  auto inserted = store.dir().Inserted(slot);
  if (!inserted) return "(empty)";
  std::string error;
  vexakey::tokensim::ImageFile file(inserted->image);
  const vexakey::tokensim::TokenImage* image = file.Current(error);
  const std::string name = inserted->image.stem().string();
  if (!image) return name + "  [unreadable: " + error + "]";
  return name + "  model " + std::to_string(image->model) + "  serial " + vexakey::vexatoken::HexText(image->serial);
}

int Create(const TokenStore& store, const Args& args) {
  if (args.positional.size() != 1) return Fail("create needs one token name or path");
  const int model = args.model.value_or(2);
  if (model < vexakey::tokensim::kMinModel || model > vexakey::tokensim::kMaxModel) return Fail("--model must be 1 to 4");
  if (args.no_hid && model != 4) return Fail("--no-hid is for model-4 tokens only");
  vexakey::tokensim::Serial serial{};
  if (args.serial) {
    auto parsed = vexakey::vexatoken::ParseSerial(*args.serial);
    if (!parsed) return Fail("--serial must be exactly 16 hex digits");
    serial = *parsed;
  } else if (RAND_bytes(serial.data(), static_cast<int>(serial.size())) != 1) {
    return Fail("cannot draw a random serial number");
  }
  const auto path = store.Resolve(args.positional[0]);
  vexakey::tokensim::TokenImage image = vexakey::tokensim::MakeBlankToken(model, serial, args.answer61xx);
  if (args.no_hid) image.hid_channel = false;
  if (std::string error = store.Create(path, image); !error.empty()) return Fail(error);
  if (!args.blank) {
    if (std::string error = vexakey::vexatoken::FormatAsFactory(path); !error.empty()) {
      std::filesystem::remove(path);
      return Fail("the new token could not be formatted: " + error);
    }
  }
  std::cout << (args.blank ? "created blank token " : "created token ") << path.stem().string() << ": model " << model << ", serial "
            << vexakey::vexatoken::HexText(serial) << (args.answer61xx ? ", answers 61xx" : "")
            << (args.no_hid ? ", no HID device" : "") << "\n  " << path.string()
            << "\n";
  return 0;
}

int Insert(const TokenStore& store, const Args& args) {
  if (args.positional.size() != 1) return Fail("insert needs one token name or path");
  int used = -1;
  const auto path = store.Resolve(args.positional[0]);
  if (std::string error = store.Insert(path, args.slot, used); !error.empty()) return Fail(error);
  std::cout << "inserted " << path.stem().string() << " into slot " << used << " (\""
            << store.dir().ReaderName(used) << "\")\n";
  return 0;
}

int Remove(const TokenStore& store, const Args& args) {
  std::optional<int> slot = args.slot;
  if (!slot) {
    if (args.positional.size() != 1) return Fail("remove needs a token name or path, or --slot N");
    slot = store.SlotHolding(store.Resolve(args.positional[0]));
    if (!slot) return Fail("token " + args.positional[0] + " is not in any reader");
  }
  if (std::string error = store.Remove(*slot); !error.empty()) return Fail(error);
  std::cout << "removed the token from slot " << *slot << "\n";
  return 0;
}

int List(const TokenStore& store) {
  std::cout << "simulation directory " << store.dir().root().string() << "\n";
  for (int slot = 0; slot < store.dir().slot_count(); ++slot) {
    std::cout << "slot " << slot << "  \"" << store.dir().ReaderName(slot) << "\"  " << TokenLabel(store, slot)
              << "\n";
  }
  std::error_code ec;
  const auto tokens = store.dir().root() / "tokens";
  if (!std::filesystem::is_directory(tokens, ec)) return 0;
  std::cout << "tokens in the store:\n";
  for (const auto& entry : std::filesystem::directory_iterator(tokens, ec)) {
    if (entry.path().extension() != ".vxt") continue;
    auto slot = store.SlotHolding(entry.path());
    std::cout << "  " << entry.path().stem().string()
              << (slot ? "  (in slot " + std::to_string(*slot) + ")" : std::string()) << "\n";
  }
  return 0;
}

int Show(const TokenStore& store, const Args& args) {
  std::filesystem::path path;
  if (args.slot) {
    auto inserted = args.slot >= 0 && *args.slot < store.dir().slot_count() ? store.dir().Inserted(*args.slot)
                                                                              : std::nullopt;
    if (!inserted) return Fail("slot " + std::to_string(*args.slot) + " holds no token");
    path = inserted->image;
  } else if (args.positional.size() == 1) {
    path = store.Resolve(args.positional[0]);
  } else {
    return Fail("show needs a token name or path, or --slot N");
  }
  std::string error;
  vexakey::tokensim::ImageFile file(path);
  const vexakey::tokensim::TokenImage* image = file.Current(error);
  if (!image) return Fail(error);
  std::cout << "token " << path.stem().string() << "  (" << path.string() << ")\n"
            << vexakey::vexatoken::DescribeImage(*image);
  if (auto slot = store.SlotHolding(path)) std::cout << "  inserted in  slot " << *slot << "\n";
  return 0;
}

vexakey::vexatoken::VpcdAddress AddressOf(const Args& args) {
  vexakey::vexatoken::VpcdAddress address;
  if (args.host) address.host = *args.host;
  if (args.port) address.port = *args.port;
  return address;
}

int ServeVpcd(const TokenStore& store, const Args& args) {
  if (args.positional.size() != 1) return Fail("vpcd needs one token name or path");
  const auto path = store.Resolve(args.positional[0]);
  std::string error;
  {
    vexakey::tokensim::ImageFile file(path);
    if (!file.Current(error)) return Fail(error);
  }
  vexakey::vexatoken::VirtualCard card(path);
  std::cout << "serving token " << path.stem().string() << " to vpcd\n" << std::flush;
  return vexakey::vexatoken::ServeToVpcd(card, AddressOf(args), std::cout);
}

int ServeForeignCard(const Args& args) {
  if (!args.positional.empty()) return Fail("foreign-card takes no token");
  vexakey::vexatoken::Bytes atr = vexakey::vexatoken::kForeignCardAtr;
  if (args.atr) {
    auto parsed = vexakey::base::DecodeHex(*args.atr);
    if (!parsed || parsed->size() < 2 || parsed->size() > 33) return Fail("--atr must be 2 to 33 bytes in hex");
    atr = std::move(*parsed);
  }
  vexakey::vexatoken::ForeignCard card(std::move(atr), args.record.value_or(""));
  if (!card.ready()) return Fail("cannot open the record file " + *args.record);
  std::cout << "serving a foreign card to vpcd\n" << std::flush;
  return vexakey::vexatoken::ServeToVpcd(card, AddressOf(args), std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  if (std::string error = ParseArgs(argc, argv, args); !error.empty()) {
    std::cerr << "vexatoken: " << error << "\n\n" << kUsage;
    return 2;
  }
  const TokenStore store(vexakey::transport::SimDirectory::FromEnvironment());
  try {
    if (args.command == "create") return Create(store, args);
    if (args.command == "insert") return Insert(store, args);
    if (args.command == "remove") return Remove(store, args);
    if (args.command == "list") return List(store);
    if (args.command == "show") return Show(store, args);
    if (args.command == "vpcd") return ServeVpcd(store, args);
    if (args.command == "foreign-card") return ServeForeignCard(args);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  std::cerr << "vexatoken: unknown command " << args.command << "\n\n" << kUsage;
  return 2;
}
