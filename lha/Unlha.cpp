// The exported entry points and the guard that keeps calls from overlapping.
#include "lha/Unlha.h"

#include "lha/CommandInterpreter.h"
#include "lha/LhaResult.h"
#include "lha/Platform.h"

namespace {

constexpr int kVersion = 100;    // 1.00
constexpr int kSubVersion = 1;

}  // namespace

extern "C" {

int UNLHA_CALL UnlhaGetVersion(void) { return kVersion; }

int UNLHA_CALL UnlhaGetSubVersion(void) { return kSubVersion; }

int UNLHA_CALL UnlhaGetRunning(void) { return kagiroku::UnlhaCommandRunning() ? 1 : 0; }

int UNLHA_CALL Unlha(void* window, const char* commandLine, char* output, uint32_t outputSize) {
  if (output != nullptr && outputSize > 0) output[0] = '\0';
  if (commandLine == nullptr) return kagiroku::kLhaCommandName;
  kagiroku::ReplaceQuestion ask;
  if (window != nullptr) ask = [window](const std::string& path) { return kagiroku::AskReplaceFile(window, path); };
  return kagiroku::RunUnlhaCommandExclusive(commandLine, ask);
}

}  // extern "C"
