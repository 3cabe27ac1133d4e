// The exported entry points and the guard that keeps calls from overlapping.
#include "lha/Unlha.h"

#include <atomic>

#include "lha/CommandInterpreter.h"
#include "lha/LhaResult.h"
#include "lha/Platform.h"

namespace {

constexpr int kVersion = 100;    // 1.00
constexpr int kSubVersion = 1;
std::atomic<bool> running{false};

}  // namespace

extern "C" {

int UNLHA_CALL UnlhaGetVersion(void) { return kVersion; }

int UNLHA_CALL UnlhaGetSubVersion(void) { return kSubVersion; }

int UNLHA_CALL UnlhaGetRunning(void) { return running.load() ? 1 : 0; }

int UNLHA_CALL Unlha(void* window, const char* commandLine, char* output, uint32_t outputSize) {
  if (output != nullptr && outputSize > 0) output[0] = '\0';
  // The replace question runs a message loop, through which the caller could call again.
  if (running.exchange(true)) return kagiroku::kLhaAlreadyRunning;
  kagiroku::ReplaceQuestion ask;
  if (window != nullptr) ask = [window](const std::string& path) { return kagiroku::AskReplaceFile(window, path); };
  const int result = commandLine == nullptr ? kagiroku::kLhaCommandName : kagiroku::RunUnlhaCommand(commandLine, ask);
  running.store(false);
  return result;
}

}  // extern "C"
