// The three archive operations; each one loads the library at its start and frees it at its end.
#include "archiver/Archiver.h"

#include <cstdint>
#include <cstdio>

#include "archiver/LhaBinding.h"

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
bool NeedsQuotes(const std::string& name) {
  return name.find_first_of(" \t\r\n") != std::string::npos;
}

// Double quotes only group on the library's line, so a name that holds one
// could smuggle switches or further names in.
bool Passable(const std::string& name) { return name.find('"') == std::string::npos; }

std::string Quoted(const std::string& name) {
  return NeedsQuotes(name) ? "\"" + name + "\"" : name;
}

}  // namespace

bool LhaAvailable() {
  LhaSession session;
  return LhaLoaded();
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

bool LhaCommand(void* owner, const std::string& command, const std::string& archive,
                const std::string& file) {
  LhaSession session;
  if (!LhaLoaded()) return false;
  if (LowWord(CallUnlhaGetVersion()) == 0) return false;
  if (command.empty() || archive.empty()) return false;
  if (!Passable(archive) || !Passable(file)) return false;
  const std::string line = command + " " + Quoted(archive) + " " + Quoted(file);
  const std::int32_t result = CallUnlha(owner, line.c_str(), nullptr, 0);
  // A missing Unlha is only its guard, whose 0 must not pass for success.
  return result == 0 && LhaEntryFound(kUnlha);
}

}  // namespace kagiroku
