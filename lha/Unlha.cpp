// The exported entry points and the guard that keeps calls from overlapping.
#include "lha/Unlha.h"

#include <string>

#include "lha/CommandInterpreter.h"
#include "lha/LhaResult.h"
#include "lha/LhaPlatform.h"

namespace {

constexpr int kVersion = 100;  // 1.00
constexpr int kSubVersion = 1;

// One command line in UTF-8, the library's own text.
int Run(void* window, const std::string& line, UnlhaProgressProc progress, void* context) {
    kagiroku::ReplaceQuestion ask;
    if (window != nullptr) ask = [window](const std::string& path) { return kagiroku::AskReplaceFile(window, path); };
    kagiroku::LhaProgressCallback told;
    if (progress != nullptr)
        told = [progress, context](uint64_t done, uint64_t total) { return progress(context, done, total); };
    return kagiroku::RunUnlhaCommandExclusive(line, ask, told);
}

}  // namespace

extern "C" {

int UNLHA_CALL UnlhaGetVersion(void) { return kVersion; }

int UNLHA_CALL UnlhaGetSubVersion(void) { return kSubVersion; }

int UNLHA_CALL UnlhaGetRunning(void) { return kagiroku::UnlhaCommandRunning() ? 1 : 0; }

int UNLHA_CALL UnlhaEx(void* window, const char* commandLine, char* output, uint32_t outputSize,
                       UnlhaProgressProc progress, void* context) {
    if (output != nullptr && outputSize > 0) output[0] = '\0';
    if (commandLine == nullptr) return kagiroku::kLhaCommandName;
#ifdef _WIN32
    // The ANSI line is in the system's code page.
    return Run(window, kagiroku::AnsiToUtf8(commandLine), progress, context);
#else
    return Run(window, commandLine, progress, context);
#endif
}

int UNLHA_CALL Unlha(void* window, const char* commandLine, char* output, uint32_t outputSize) {
    return UnlhaEx(window, commandLine, output, outputSize, nullptr, nullptr);
}

#ifdef _WIN32
int UNLHA_CALL UnlhaExW(void* window, const wchar_t* commandLine, char* output, uint32_t outputSize,
                        UnlhaProgressProc progress, void* context) {
    if (output != nullptr && outputSize > 0) output[0] = '\0';
    if (commandLine == nullptr) return kagiroku::kLhaCommandName;
    return Run(window, kagiroku::WideToUtf8(commandLine), progress, context);
}

int UNLHA_CALL UnlhaW(void* window, const wchar_t* commandLine, char* output, uint32_t outputSize) {
    return UnlhaExW(window, commandLine, output, outputSize, nullptr, nullptr);
}
#endif

}  // extern "C"
