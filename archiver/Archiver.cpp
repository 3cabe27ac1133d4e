// The three archive operations; each one loads the library at its start and frees it at its end.
#include "archiver/Archiver.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "archiver/LhaBinding.h"
#include "archiver/BindingPlatform.h"
#include "engine/text/WideText.h"

namespace kagiroku {
namespace {

// One load-use-free cycle; the library is freed on every way out.
class LhaSession {
public:
    LhaSession() { LoadLha(); }
    ~LhaSession() { UnloadLha(); }
    LhaSession(const LhaSession&) = delete;
    LhaSession& operator=(const LhaSession&) = delete;
};

unsigned LowWord(std::int32_t value) { return static_cast<std::uint32_t>(value) & 0xFFFFu; }

// The library splits its line at blanks, tabs and line ends.
bool NeedsQuotes(const std::string& name) { return name.find_first_of(" \t\r\n") != std::string::npos; }

// Double quotes only group on the library's line, so a name that holds one
// could smuggle switches or further names in.
bool Passable(const std::string& name) { return name.find('"') == std::string::npos; }

std::string Quoted(const std::string& name) { return NeedsQuotes(name) ? "\"" + name + "\"" : name; }

}  // namespace

bool LhaAvailable() {
    LhaSession session;
    return LhaLoaded();
}

std::string LhaUpdateCommand(LhaMethodChoice method) { return method == LhaMethodChoice::Lh7 ? "u -m7" : "u"; }

std::string LhaUpdateCommand(LhaMethodChoice method, std::intptr_t into, std::intptr_t from) {
    return LhaUpdateCommand(method) + " -h" + std::to_string(into) + " -i" + std::to_string(from);
}

bool LhaTakesHandles() {
    LhaSession session;
    return LhaLoaded() && FindUnlhaEx() != nullptr;
}

std::string LhaVersionText() {
    LhaSession session;
    if (!LhaLoaded()) return "";
    const unsigned version = LowWord(CallUnlhaGetVersion());
    const unsigned subVersion = LowWord(CallUnlhaGetSubVersion());
    char text[32];
    std::snprintf(text, sizeof text, "%u.%.2u.%.2u", version / 100, version % 100, subVersion);
    return text;
}

// The library's result codes are listed in lha/Unlha.h; a library of another
// make that uses the same numbers is read the same way.
LhaOutcome LhaOutcomeOf(std::int32_t code) {
    switch (code) {
    case 0: return LhaOutcome::Succeeded;
    case 0x8042: return LhaOutcome::DiskFull;
    case 0x8012:
    case 0x8013: return LhaOutcome::CannotWrite;
    case 0x800E: return LhaOutcome::KeptExisting;
    case 0x8026:
    case 0x8040:
    case 0x8041: return LhaOutcome::SkippedUnsafe;
    case 0x8009:
    case 0x800C:
    case 0x8014:
    case 0x8016:
    case 0x8017:
    case 0x8019: return LhaOutcome::Damaged;
    case 0x8020: return LhaOutcome::Cancelled;
    case 0x8043: return LhaOutcome::NoRoom;
    case 0x8044: return LhaOutcome::NamesTaken;
    default: return LhaOutcome::Failed;
    }
}

namespace {

// Room for the library's account of the members it left out.
constexpr std::uint32_t kNotesSize = 64 * 1024;

// The lines "XXXX name\n" our library writes into its output buffer.
std::vector<LhaMemberNote> ReadNotes(const char* text) {
    std::vector<LhaMemberNote> notes;
    const std::string all(text);
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\n', at);
        if (end == std::string::npos) break;
        const std::string line = all.substr(at, end - at);
        at = end + 1;
        unsigned code = 0;
        if (line.size() < 6 || line[4] != ' ' || std::sscanf(line.c_str(), "%4x", &code) != 1) continue;
        notes.push_back({static_cast<std::int32_t>(code), line.substr(5)});
    }
    return notes;
}

// The caller's progress behind the library's C callback: an exception never crosses the
// library; it stops the command and is thrown again once the library has returned.
struct ProgressRelay {
    const LhaProgress* progress;
    std::exception_ptr stop;

    static std::int32_t UNLHA_CALL Report(void* context, std::uint64_t done, std::uint64_t total) {
        auto* relay = static_cast<ProgressRelay*>(context);
        try {
            (*relay->progress)(static_cast<std::int64_t>(done), static_cast<std::int64_t>(total));
            return 0;
        } catch (...) {
            relay->stop = std::current_exception();
            return 1;
        }
    }
};

#ifdef _WIN32
// Our library's UTF-16 entry takes every name; another library gets the ANSI line.
bool CallWide(void* owner, const std::string& line, const LhaProgress& progress, LhaCommandResult& result) {
    const UnlhaExWProc unlhaExW = FindUnlhaExW();
    if (unlhaExW == nullptr) return false;
    const std::wstring wide = Wide(line);
    std::vector<char> notes(kNotesSize, '\0');
    ProgressRelay relay{&progress, nullptr};
    result.code = progress ? unlhaExW(owner, wide.c_str(), notes.data(), kNotesSize, &ProgressRelay::Report, &relay)
                           : unlhaExW(owner, wide.c_str(), notes.data(), kNotesSize, nullptr, nullptr);
    notes.back() = '\0';
    result.notes = ReadNotes(notes.data());
    if (relay.stop) std::rethrow_exception(relay.stop);
    return true;
}
#endif

void CallWithProgress(void* owner, const std::string& line, const LhaProgress& progress, LhaCommandResult& result) {
    const UnlhaExProc unlhaEx = progress ? FindUnlhaEx() : nullptr;
    if (unlhaEx == nullptr) {
        result.code = CallUnlha(owner, line.c_str(), nullptr, 0);
        return;
    }
    std::vector<char> notes(kNotesSize, '\0');
    ProgressRelay relay{&progress, nullptr};
    result.code = unlhaEx(owner, line.c_str(), notes.data(), kNotesSize, &ProgressRelay::Report, &relay);
    notes.back() = '\0';
    result.notes = ReadNotes(notes.data());
    if (relay.stop) std::rethrow_exception(relay.stop);
}

}  // namespace

LhaCommandResult LhaRunCommand(void* owner, const std::string& command, const std::string& archive,
                               const std::string& file, const LhaProgress& progress) {
    LhaSession session;
    LhaCommandResult result;
    if (!LhaLoaded() || LowWord(CallUnlhaGetVersion()) == 0) {
        result.outcome = LhaOutcome::Unavailable;
        return result;
    }
    result.outcome = LhaOutcome::Refused;
    if (command.empty() || archive.empty()) return result;
    if (!Passable(archive) || !Passable(file)) return result;
    const std::string utf8 = command + " " + Quoted(archive) + " " + Quoted(file);
    std::string line;
#ifdef _WIN32
    if (CallWide(owner, utf8, progress, result)) {
        result.outcome = LhaEntryFound(kUnlha) ? LhaOutcomeOf(result.code) : LhaOutcome::Unavailable;
        return result;
    }
#endif
    if (!ToLibraryLine(utf8, line)) return result;
    CallWithProgress(owner, line, progress, result);
    // A missing Unlha is only its guard, whose 0 must not pass for success.
    result.outcome = LhaEntryFound(kUnlha) ? LhaOutcomeOf(result.code) : LhaOutcome::Unavailable;
    return result;
}

}  // namespace kagiroku
