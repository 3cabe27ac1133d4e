// Run-time binding of the LHA archiver library: the entry table, its guards, load and unload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The library's entry points and their calling convention (UNLHA_CALL); the
// types below are taken from their declarations, never called by name.
#include "lha/Unlha.h"

namespace kagiroku {

// Any entry of the table; cast it to the entry's own signature before calling.
using LhaProc = void (*)();
// One argument of an entry the program never calls (32 bits on Windows).
using LhaWord = std::uintptr_t;

using UnlhaGetVersionProc = decltype(&::UnlhaGetVersion);
using UnlhaGetSubVersionProc = decltype(&::UnlhaGetSubVersion);
using UnlhaProc = decltype(&::Unlha);
// UnlhaEx, an entry of our own library outside the table (Unlha with ::UnlhaProgressProc).
using UnlhaExProc = decltype(&::UnlhaEx);

constexpr std::size_t kLhaEntryCount = 41;

// Positions in the entry table of the three entries the program calls.
enum LhaEntryIndex : std::size_t {
    kUnlhaGetVersion = 0,
    kUnlhaGetSubVersion = 1,
    kUnlha = 9,
};

// The entry's name as looked up in the library, and its number of arguments.
const char* LhaEntryName(std::size_t index);
int LhaEntryArguments(std::size_t index);

// Loads the library and fills the table; entries the library lacks keep their guard.
void LoadLha();
// True if the last LoadLha succeeded.
bool LhaLoaded();
// Frees the library. No entry may be called afterwards, until the next LoadLha.
void UnloadLha();
// A guard was called: the entry point `name` is not in the library. The
// notice set below hears of it; the guard then returns 0 to its caller.
void LhaEntryMissing(const char* name);
// Who hears of a missing entry: the front end, which words it and shows it
// before the guard returns. None is set at first: a guard then only yields 0.
using LhaMissingEntryNotice = std::function<void(const std::string& entry)>;
// Sets the notice and returns the one set before.
LhaMissingEntryNotice SetLhaMissingEntryNotice(LhaMissingEntryNotice notice);

// The table's current reference for an entry: the library's function or its guard.
LhaProc LhaEntry(std::size_t index);
// True if the entry refers to the library's function rather than to its guard.
bool LhaEntryFound(std::size_t index);

// The three entries the program calls, through the table.
std::int32_t CallUnlhaGetVersion();
std::int32_t CallUnlhaGetSubVersion();
std::int32_t CallUnlha(void* window, const char* commandLine, char* output, std::uint32_t outputSize);

// UnlhaEx of the loaded library (our own adds it: Unlha with a progress callback), or nullptr
// when the library lacks it or none is loaded. Looked up on each call, apart from the table.
UnlhaExProc FindUnlhaEx();

#ifdef _WIN32
// UnlhaExW of our own library: UnlhaEx with the line in UTF-16, so that names outside the ANSI
// code page reach it. Looked up like UnlhaEx; nullptr when the library lacks it.
using UnlhaExWProc = decltype(&::UnlhaExW);
UnlhaExWProc FindUnlhaExW();
#endif

}  // namespace kagiroku
