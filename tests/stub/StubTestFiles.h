// Test helpers for the stub: containers written by the engine, byte patches,
// and the expected Shift-JIS lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace kagiroku::stubtest {

namespace fs = std::filesystem;

// The lines the stub prints, in Shift-JIS bytes, each ended by CR LF.
extern const std::string kBanner;
std::string ResultLine(const std::string& outputPath, int64_t size);
// When a file of the stored name exists: the line naming it, the question at a
// console, and the lines that say it is kept (after No, and when standard
// input is no console).
std::string ExistingLine(const std::string& path);
extern const std::string kReplaceQuestion, kKeptLine, kKeptRedirectedLine;
// The usage (after /?, -h or --help) of the program named name.
std::string UsageLines(const std::string& name);

// Damage the stub reports: its kind, where, and how many bytes were appended.
struct Damage {
    enum Kind { kCut, kAppended, kChanged, kAt } kind;
    uint64_t at = 0, count = 0;
};
// The stub's line for it, in Japanese (Shift-JIS) and in English.
std::string DamageLine(const Damage& damage);
std::string DamageLineEnglish(const Damage& damage);
// Format 1: the password opens KeyCheck, the length byte disagrees.
extern const std::string kEndDamagedLine;
// The input ended before a password line.
extern const std::string kNoPasswordLine;

// The damaged files every reader meets: an executable container cut by 1, 2,
// 30, 100 and 200 bytes, with 1, 5 and 100 bytes appended, and with its
// trailer's low byte changed; the damage expected of a file of `size` bytes.
struct DamageCase {
    std::string what;
    int64_t cut = 0;         // bytes cut from the end (negative)
    std::string appended{};  // bytes appended
    Damage expected{};
    bool changeTrailer = false;  // the byte at expected.at changed
};
std::vector<DamageCase> DamageTable(size_t size);
// A stub of another make (ours with 16 bytes of its own behind the image, which
// its headers do not count): the trailer alone finds the container behind it.
void MakeForeign(const fs::path& path);
void ApplyDamage(const fs::path& path, const DamageCase& damage);

// The CP932 bytes of a UTF-8 text, as a container or a Windows program holds it.
std::string ToShiftJis(const std::string& utf8);
// The UTF-8 of CP932 bytes.
std::string FromShiftJis(const std::string& cp932);
// A path as a Windows program under Wine names it: Z: is the host's root.
std::string WinePath(const fs::path& path);
// A password of n bytes, no blanks.
std::string TestPassword(size_t n);

// The stub image as the engine writes it: ExtractResourceToFile(..., "DAT1").
std::string StubImage();

// Writes an executable container at containerPath with the engine: data stored
// under storedName (the source file's name), enciphered under password.
void MakeContainer(const fs::path& containerPath, const std::string& storedName, const std::string& data,
                   const std::string& password);

// A format-2 executable container made field by field with the platform's
// cryptography, so that a test can make any field or chunk as it likes,
// including what no writer writes. The salt and nonce prefix are fixed.
struct SealedPlan {
    std::string name;  // NamePlain's Name bytes
    std::string data;  // cut into chunks of 65536 bytes, the last marked last
    std::string password = "pass";
    uint8_t version = 2, flags = 0, logN = 10, r = 8, p = 1;
    int nameLength = -1;          // the NameLength field; -1: the name's length
    uint8_t padding = 0;          // the byte that pads NamePlain
    bool emptyLastChunk = false;  // one more, empty chunk marked last after the data
};
std::string SealedBytes(const SealedPlan& plan);
// Where a container of SealedBytes has its first chunk (behind the stub image).
size_t SealedFirstChunk(const SealedPlan& plan);
// Writes the container with the engine's own writer (scrypt cost 2^logN).
void MakeSealed(const fs::path& containerPath, const std::string& storedName, const std::string& data,
                const std::string& password, int logN = 10);

// Overwrites bytes of a file at offset (negative: from the end).
void Patch(const fs::path& path, int64_t offset, const std::string& bytes);
// Replaces the stored name of a container made by MakeContainer with a name
// of the same length, enciphered under password as the engine would.
void ReplaceStoredName(const fs::path& path, const std::string& password, const std::string& name);

}  // namespace kagiroku::stubtest
