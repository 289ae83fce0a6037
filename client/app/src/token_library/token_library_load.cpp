#include <dlfcn.h>

#include <filesystem>

#include "token_library.h"
#include "vexakey/platform/program_path.h"
#include "UTAPI.h"

namespace vexakey::app {
namespace {

constexpr const char* kTokenLibrary = "libUTAPI.so";

// lib/ beside the program, as the program's own RUNPATH says. The path is spelled out
// because a dlopen wrapped by a sanitizer runtime searches that runtime's paths instead.
std::string TokenLibraryPath() {
  const std::filesystem::path folder = platform::OwnProgramFolder();
  return folder.empty() ? kTokenLibrary : (folder / "lib" / kTokenLibrary).string();
}

struct LoadedLibrary {
  TokenLibraryLoad load;
  void* handle = nullptr;  // held for the life of the process
};

const LoadedLibrary& TheLibrary() {
  static const LoadedLibrary library = [] {
    if (void* handle = dlopen(TokenLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL))
      return LoadedLibrary{{true, {}}, handle};
    const char* error = dlerror();
    return LoadedLibrary{{false, error ? error : kTokenLibrary}, nullptr};
  }();
  return library;
}

// The address of a function of the loaded library, or nullptr when it did not load.
template <typename Function>
Function Resolve(const char* name) {
  void* handle = TheLibrary().handle;
  return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

// Reached only when the start went on without the library; the editions end first.
constexpr UT_STATUS kLibraryNotLoaded = UT_ERR_OPERATION;

}  // namespace

const TokenLibraryLoad& LoadTokenLibrary() { return TheLibrary().load; }

}  // namespace vexakey::app
// Each function the editions call forwards to the library's own. A function used by the
// client but missing here would make the program loader need libUTAPI.so again; the
// test of the programs' dynamic section finds that.
#define VEXAKEY_FORWARD(name, parameters, arguments)                                \
  extern "C" UT_STATUS UT_CALL name parameters {                                    \
    static const auto function = vexakey::app::Resolve<decltype(&name)>(#name);  \
    return function ? function arguments : vexakey::app::kLibraryNotLoaded;      \
  }

VEXAKEY_FORWARD(UT_ListReaders, (char* names, uint32_t* length, uint32_t* reserved), (names, length, reserved))
VEXAKEY_FORWARD(UT_GetDevState, (const char* reader, uint32_t* state), (reader, state))
VEXAKEY_FORWARD(UT_SetDevChgFunc,
                (const char* reader, UT_DEVCHG_CALLBACK arrival, UT_DEVCHG_CALLBACK removal, void* user,
                 uint32_t flag),
                (reader, arrival, removal, user, flag))
VEXAKEY_FORWARD(UT_ConnectDev, (const char* reader, UT_HANDLE* handle), (reader, handle))
VEXAKEY_FORWARD(UT_DisconnectDev, (UT_HANDLE handle), (handle))
VEXAKEY_FORWARD(UT_BeginTransaction, (UT_HANDLE handle), (handle))
VEXAKEY_FORWARD(UT_EndTransaction, (UT_HANDLE handle), (handle))
VEXAKEY_FORWARD(UT_GetSerialNum, (UT_HANDLE handle, uint8_t* serial), (handle, serial))
// The check that a card is one of our keys (UTTokenCheck.h).
VEXAKEY_FORWARD(UT_GetATR, (UT_HANDLE handle, uint8_t* atr, uint32_t* length), (handle, atr, length))
VEXAKEY_FORWARD(UT_BacktoMDir, (UT_HANDLE handle), (handle))
VEXAKEY_FORWARD(UT_Format,
                (UT_HANDLE handle, const char* label, const char* officerPin, const char* userPin,
                 uint32_t officerRetries, uint32_t userRetries),
                (handle, label, officerPin, userPin, officerRetries, userRetries))
VEXAKEY_FORWARD(UT_Erase, (UT_HANDLE handle, const char* officerPin), (handle, officerPin))
VEXAKEY_FORWARD(UT_CreateFile, (UT_HANDLE handle, UT_FILEINFO* info), (handle, info))
VEXAKEY_FORWARD(UT_OpenFile, (UT_HANDLE handle, uint32_t fileId), (handle, fileId))
VEXAKEY_FORWARD(UT_ReadFile, (UT_HANDLE handle, uint32_t offset, uint8_t* buffer, uint32_t length, uint32_t* count),
                (handle, offset, buffer, length, count))
VEXAKEY_FORWARD(UT_WriteFile,
                (UT_HANDLE handle, uint32_t offset, const uint8_t* data, uint32_t length, uint32_t* count),
                (handle, offset, data, length, count))
VEXAKEY_FORWARD(UT_VerifyOfficerPIN, (UT_HANDLE handle, const char* pin), (handle, pin))
VEXAKEY_FORWARD(UT_VerifyUserPIN, (UT_HANDLE handle, const char* pin), (handle, pin))
VEXAKEY_FORWARD(UT_ChangeUserPIN, (UT_HANDLE handle, const char* oldPin, const char* newPin),
                (handle, oldPin, newPin))
VEXAKEY_FORWARD(UT_UnblockUserPIN, (UT_HANDLE handle, const char* officerPin, const char* newUserPin),
                (handle, officerPin, newUserPin))
VEXAKEY_FORWARD(UT_WriteKey,
                (UT_HANDLE handle, uint32_t keyType, uint32_t keyId, uint32_t useCondition, uint32_t changeCondition,
                 const uint8_t* key, uint32_t keyLength),
                (handle, keyType, keyId, useCondition, changeCondition, key, keyLength))
VEXAKEY_FORWARD(UT_HexToStr, (const uint8_t* bytes, uint32_t count, char* text), (bytes, count, text))
VEXAKEY_FORWARD(UT_DESCrypt,
                (UT_HANDLE handle, uint32_t keyId, uint32_t mode, const uint8_t* input, uint32_t length,
                 uint8_t* output, uint32_t* outputLength),
                (handle, keyId, mode, input, length, output, outputLength))
