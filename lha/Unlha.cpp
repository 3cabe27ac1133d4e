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

int UNLHA_CALL UnlhaEx(void* window, const char* commandLine, char* output, uint32_t outputSize,
                       UnlhaProgressProc progress, void* context) {
  if (output != nullptr && outputSize > 0) output[0] = '\0';
  if (commandLine == nullptr) return kagiroku::kLhaCommandName;
  kagiroku::ReplaceQuestion ask;
  if (window != nullptr) ask = [window](const std::string& path) { return kagiroku::AskReplaceFile(window, path); };
  kagiroku::LhaProgressCallback told;
  if (progress != nullptr) told = [progress, context](uint64_t done, uint64_t total) { return progress(context, done, total); };
  return kagiroku::RunUnlhaCommandExclusive(commandLine, ask, told);
}

int UNLHA_CALL Unlha(void* window, const char* commandLine, char* output, uint32_t outputSize) {
  return UnlhaEx(window, commandLine, output, outputSize, nullptr, nullptr);
}

}  // extern "C"
