// The entry table of the LHA library: 41 entries, each a guard until LoadLha finds it.
#include "archiver/LhaBinding.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "archiver/BindingPlatform.h"

namespace kagiroku {
namespace {

// arguments sets how many word parameters the entry's guard takes.
struct EntryPoint {
    const char* name;
    int arguments;
};

// The table's fixed order; names are looked up exactly as written, letter case included.
constexpr EntryPoint kEntryPoints[kLhaEntryCount] = {
    {"UnlhaGetVersion", 0},
    {"UnlhaGetSubVersion", 0},
    {"UnlhaGetRunning", 0},
    {"UnlhaGetBackGroundMode", 0},
    {"UnlhaSetBackGroundMode", 1},
    {"UnlhaGetCursorMode", 0},
    {"UnlhaSetCursorMode", 1},
    {"UnlhaGetCursorInterval", 0},
    {"UnlhaSetCursorInterval", 1},
    {"Unlha", 4},
    {"UnlhaCheckArchive", 2},
    {"UnlhaConfigDialog", 3},
    {"UnlhaGetFileCount", 1},
    {"UnlhaOpenArchive", 3},
    {"UnlhaCloseArchive", 1},
    {"UnlhaFindFirst", 3},
    {"UnlhaFindNext", 2},
    {"UnlhaGetArcFileName", 3},
    {"UnlhaGetArcFileSize", 1},
    {"UnlhaGetArcOriginalSize", 1},
    {"UnlhaGetArcCompressedSize", 1},
    {"UnlhaGetArcRatio", 1},
    {"UnlhaGetArcDate", 1},
    {"UnlhaGetArcTime", 1},
    {"UnlhaGetArcOSType", 1},
    {"UnlhaGetFileName", 3},
    {"UnlhaGetMethod", 3},
    {"UnlhaGetOriginalSize", 1},
    {"UnlhaGetCompressedSize", 1},
    {"UnlhaGetRatio", 1},
    {"UnlhaGetDate", 1},
    {"UnlhaGetTime", 1},
    {"UnlhaGetWriteTime", 1},
    {"UnlhaGetAccessTime", 1},
    {"UnlhaGetCreateTime", 1},
    {"UnlhaGetCRC", 1},
    {"UnlhaGetAttribute", 1},
    {"UnlhaGetOSType", 1},
    {"UnlhaQueryFunctionList", 1},
    {"UnlhaSetOwnerWindow", 1},
    {"UnlhaClearOwnerWindow", 0},
};

// A guard has the very signature of its entry point, so that a stdcall caller's
// stack stays balanced: N word arguments, or the full signature of Unlha.
template <std::size_t>
struct Word {
    using Type = LhaWord;
};

template <std::size_t I, typename Arguments>
struct WordGuard;

// The index sequence 0..N-1 expands into N LhaWord parameters. For example, UnlhaSetCursorMode (1
// argument) gets Call(LhaWord), and UnlhaGetRunning gets Call().
template <std::size_t I, std::size_t... K>
struct WordGuard<I, std::index_sequence<K...>> {
    static std::int32_t UNLHA_CALL Call(typename Word<K>::Type...) {
        LhaEntryMissing(kEntryPoints[I].name);
        return 0;
    }
};

// Unlha takes pointers and a 32-bit size, not words, so its guard is written out with its own
// signature.
std::int32_t UNLHA_CALL UnlhaGuard(void*, const char*, char*, std::uint32_t) {
    LhaEntryMissing(kEntryPoints[kUnlha].name);
    return 0;
}

// The guard leaves here as LhaProc and must be cast back to its entry's signature before it is
// called.
template <std::size_t I>
LhaProc GuardOf() {
    using Guard = WordGuard<I, std::make_index_sequence<kEntryPoints[I].arguments>>;
    return reinterpret_cast<LhaProc>(&Guard::Call);
}

template <>
LhaProc GuardOf<kUnlha>() {
    return reinterpret_cast<LhaProc>(&UnlhaGuard);
}

// One guard per index, 0..40, in table order.
template <std::size_t... I>
std::array<LhaProc, kLhaEntryCount> MakeGuards(std::index_sequence<I...>) {
    return {GuardOf<I>()...};
}

// Built once, so every guard keeps one address; LhaEntryFound relies on this when it compares a
// table entry against it.
const std::array<LhaProc, kLhaEntryCount>& Guards() {
    static const auto guards = MakeGuards(std::make_index_sequence<kLhaEntryCount>{});
    return guards;
}

// The binding's state: kept between operations, but meaningful only from one
// LoadLha to the UnloadLha that follows it.
void* libraryHandle = nullptr;
// True only once Open returned a valid handle; each LoadLha sets it back to false first.
bool loaded = false;
// Starting as guards means a call made before any LoadLha reaches a guard, never a null pointer.
std::array<LhaProc, kLhaEntryCount> entries = Guards();
// nullptr selects the system platform (see Platform).
BindingPlatform* chosenPlatform = nullptr;

LhaMissingEntryNotice& Notice() {
    static LhaMissingEntryNotice notice;
    return notice;
}

BindingPlatform& Platform() {
    static SystemBindingPlatform system;
    return chosenPlatform != nullptr ? *chosenPlatform : system;
}

// Handles below 32 are failed loads, as Windows has always counted them.
bool HandleValid(void* handle) { return reinterpret_cast<std::uintptr_t>(handle) >= 32; }

}  // namespace

const char* LhaEntryName(std::size_t index) { return kEntryPoints[index].name; }

int LhaEntryArguments(std::size_t index) { return kEntryPoints[index].arguments; }

// Every field is reset before loading, so a failed load leaves loaded false and the whole table on
// guards.
void LoadLha() {
    libraryHandle = nullptr;
    loaded = false;
    entries = Guards();
    libraryHandle = Platform().Open();
    if (!HandleValid(libraryHandle)) return;
    for (std::size_t i = 0; i < kLhaEntryCount; ++i) {
        // A name the library does not export keeps its guard.
        if (LhaProc found = Platform().Find(libraryHandle, kEntryPoints[i].name)) entries[i] = found;
    }
    loaded = true;
}

bool LhaLoaded() { return loaded; }

// The table and loaded stay as they are; the next LoadLha resets both.
void UnloadLha() {
    if (HandleValid(libraryHandle)) Platform().Close(libraryHandle);
    // Forgetting the freed handle keeps a second UnloadLha from freeing it again.
    libraryHandle = nullptr;
}

void LhaEntryMissing(const char* name) {
    if (Notice()) Notice()(name);
}

// The old notice is moved out before the new one is stored, so the caller gets it back intact.
LhaMissingEntryNotice SetLhaMissingEntryNotice(LhaMissingEntryNotice notice) {
    LhaMissingEntryNotice previous = std::move(Notice());
    Notice() = std::move(notice);
    return previous;
}

LhaProc LhaEntry(std::size_t index) { return entries[index]; }

// A found entry is told apart from a missing one by comparing its address with that entry's guard.
bool LhaEntryFound(std::size_t index) { return entries[index] != Guards()[index]; }

// The table holds LhaProc, so the entry is cast back to its declared signature before the call.
std::int32_t CallUnlhaGetVersion() { return reinterpret_cast<UnlhaGetVersionProc>(entries[kUnlhaGetVersion])(); }

std::int32_t CallUnlhaGetSubVersion() {
    return reinterpret_cast<UnlhaGetSubVersionProc>(entries[kUnlhaGetSubVersion])();
}

std::int32_t CallUnlha(void* window, const char* commandLine, char* output, std::uint32_t outputSize) {
    return reinterpret_cast<UnlhaProc>(entries[kUnlha])(window, commandLine, output, outputSize);
}

// Looked up afresh on each call: UnlhaEx has no slot in the table.
UnlhaExProc FindUnlhaEx() {
    if (!loaded || !HandleValid(libraryHandle)) return nullptr;
    return reinterpret_cast<UnlhaExProc>(Platform().Find(libraryHandle, "UnlhaEx"));
}

#ifdef _WIN32
UnlhaExWProc FindUnlhaExW() {
    if (!loaded || !HandleValid(libraryHandle)) return nullptr;
    return reinterpret_cast<UnlhaExWProc>(Platform().Find(libraryHandle, "UnlhaExW"));
}
#endif

// Open, Find and Close use the new platform from their next call on.
BindingPlatform* SetBindingPlatform(BindingPlatform* platform) {
    BindingPlatform* previous = chosenPlatform;
    chosenPlatform = platform;
    return previous;
}

}  // namespace kagiroku
