// Test doubles around the LHA binding: a recording platform and a fake library held open.
#pragma once

#include <string>
#include <vector>

#include "archiver/BindingPlatform.h"
#include "tests/archiver/FakeUnlha.h"

namespace kagiroku {

// The fakes' file names, built beside the tests (see CMakeLists.txt). The binding
// finds them by file name alone, in the program's folder.
constexpr const char* kFakeAll = FAKE_UNLHA_ALL;              // all 41 entries
constexpr const char* kFakeNoVersion = FAKE_UNLHA_NOVERSION;  // lacks UnlhaGetVersion
constexpr const char* kFakeNoUnlha = FAKE_UNLHA_NOUNLHA;      // lacks Unlha
#ifdef _WIN32
constexpr const char* kNoSuchLibrary = "no_such_unlha.dll";
#else
constexpr const char* kNoSuchLibrary = "libno_such_unlha.so";
#endif

// Loads through the real system calls, counts them, and keeps the entries
// the guards tell of while it lives (the binding's notice).
class RecordingPlatform : public BindingPlatform {
public:
    explicit RecordingPlatform(const char* libraryName);
    ~RecordingPlatform() override;
    RecordingPlatform(const RecordingPlatform&) = delete;
    RecordingPlatform& operator=(const RecordingPlatform&) = delete;
    void* Open() override;
    LhaProc Find(void* module, const char* name) override;
    void Close(void* module) override;

    int opens = 0;
    int finds = 0;
    std::vector<void*> opened;
    std::vector<void*> closed;
    std::vector<std::string> reports;

private:
    SystemBindingPlatform system_;
    LhaMissingEntryNotice previousNotice_;
};

// Makes the binding use a platform for the lifetime of this object.
class ScopedBindingPlatform {
public:
    explicit ScopedBindingPlatform(BindingPlatform* platform) : previous_(SetBindingPlatform(platform)) {}
    ~ScopedBindingPlatform() { SetBindingPlatform(previous_); }
    ScopedBindingPlatform(const ScopedBindingPlatform&) = delete;
    ScopedBindingPlatform& operator=(const ScopedBindingPlatform&) = delete;

private:
    BindingPlatform* previous_;
};

// A fake library opened by the test itself, so that what it records outlives the
// binding's load and free.
class FakeLibrary {
public:
    explicit FakeLibrary(const char* fileName);
    ~FakeLibrary();
    FakeLibrary(const FakeLibrary&) = delete;
    FakeLibrary& operator=(const FakeLibrary&) = delete;
    FakeUnlhaState& State() { return *state_; }

private:
    SystemBindingPlatform system_;
    void* module_;
    FakeUnlhaState* state_;
};

// True while the fake of that file name is in the process's memory.
bool FakeResident(const char* fileName);

}  // namespace kagiroku
