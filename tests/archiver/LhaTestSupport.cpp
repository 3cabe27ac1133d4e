// Test doubles around the LHA binding: a recording platform and a fake library held open.
#include "tests/archiver/LhaTestSupport.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace kagiroku {

// The notice appends each reported entry name to reports. The one it replaced is kept and
// reinstalled by the destructor, so platforms must be destroyed in reverse order of creation.
RecordingPlatform::RecordingPlatform(const char* libraryName)
    : system_(libraryName),
      previousNotice_(SetLhaMissingEntryNotice([this](const std::string& entry) { reports.push_back(entry); })) {}

RecordingPlatform::~RecordingPlatform() { SetLhaMissingEntryNotice(std::move(previousNotice_)); }

// Every handle is recorded, a null one included, so that tests can compare closed against opened.
void* RecordingPlatform::Open() {
    ++opens;
    void* module = system_.Open();
    opened.push_back(module);
    return module;
}

LhaProc RecordingPlatform::Find(void* module, const char* name) {
    ++finds;
    return system_.Find(module, name);
}

void RecordingPlatform::Close(void* module) {
    closed.push_back(module);
    system_.Close(module);
}

FakeLibrary::FakeLibrary(const char* fileName) : system_(fileName), module_(system_.Open()) {
    if (module_ == nullptr) throw std::runtime_error(std::string("cannot load ") + fileName);
    // The state is static data inside the loaded fake. The pointer stays valid only while module_
    // keeps that library loaded, until this object's destructor.
    auto getState = reinterpret_cast<FakeUnlhaGetStateProc>(system_.Find(module_, FAKE_UNLHA_STATE_ENTRY));
    state_ = getState();
}

FakeLibrary::~FakeLibrary() { system_.Close(module_); }

bool FakeResident(const char* fileName) {
#ifdef _WIN32
    return GetModuleHandleA(fileName) != nullptr;
#else
    // RTLD_NOLOAD returns a handle only when the library is already loaded. That handle adds a
    // reference, which dlclose drops again.
    void* module = dlopen((LhaProgramFolder() + "/" + fileName).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module != nullptr) dlclose(module);
    return module != nullptr;
#endif
}

}  // namespace kagiroku
