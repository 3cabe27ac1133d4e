// The exported entry points and the guard that keeps calls from overlapping.
#include "lha/Unlha.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lha/CommandInterpreter.h"
#include "lha/LhaResult.h"
#include "lha/LhaPlatform.h"

namespace {

constexpr int kVersion = 100;  // 1.00
constexpr int kSubVersion = 1;

// The members left out, one line each, "XXXX name\n" (the result code in four hexadecimal digits),
// as many whole lines as the buffer holds with its closing zero.
void WriteNotes(const std::vector<kagiroku::MemberNote>& notes, char* output, uint32_t outputSize) {
    if (output == nullptr || outputSize == 0) return;
    std::string text;
    for (const kagiroku::MemberNote& note : notes) {
        char code[8];
        std::snprintf(code, sizeof code, "%04X ", static_cast<unsigned>(note.code) & 0xFFFFu);
        const std::string line = code + note.name + "\n";
        if (text.size() + line.size() >= outputSize) break;
        text += line;
    }
    std::memcpy(output, text.c_str(), text.size() + 1);
}

// One command line in UTF-8, the library's own text.
int Run(void* window, const std::string& line, char* output, uint32_t outputSize, UnlhaProgressProc progress,
        void* context) {
    kagiroku::ReplaceQuestion ask;
    if (window != nullptr) ask = [window](const std::string& path) { return kagiroku::AskReplaceFile(window, path); };
    kagiroku::LhaProgressCallback told;
    if (progress != nullptr)
        told = [progress, context](uint64_t done, uint64_t total) { return progress(context, done, total); };
    std::vector<kagiroku::MemberNote> notes;
    const int result = kagiroku::RunUnlhaCommandExclusive(line, ask, told, &notes);
    if (result != kagiroku::kLhaAlreadyRunning) WriteNotes(notes, output, outputSize);
    return result;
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
    return Run(window, kagiroku::AnsiToUtf8(commandLine), output, outputSize, progress, context);
#else
    return Run(window, commandLine, output, outputSize, progress, context);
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
    return Run(window, kagiroku::WideToUtf8(commandLine), output, outputSize, progress, context);
}

int UNLHA_CALL UnlhaW(void* window, const wchar_t* commandLine, char* output, uint32_t outputSize) {
    return UnlhaExW(window, commandLine, output, outputSize, nullptr, nullptr);
}
#endif

}  // extern "C"
