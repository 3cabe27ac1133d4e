// The stub image as a program resource: RCDATA on Windows, a linked-in byte array on Linux.
#include "engine/files/Resource.h"

#ifdef _WIN32
#include <windows.h>

#include "engine/text/WideText.h"
#else
#include "engine/files/LinkedResource.h"

// Defined by the stub image's object library when a program links it in; a
// program without it finds no resource.
#pragma weak kagiroku_linked_resource
#endif

namespace kagiroku {

const char* const StubResourceName = "DAT1";

#ifdef _WIN32

// Resources of a loaded module stay mapped for the module's life: nothing to free.
bool LoadResourceBytes(const std::string& resourceName, std::string& bytes) {
    HRSRC info = FindResourceW(nullptr, Wide(resourceName).c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (info == nullptr) return false;
    const DWORD size = SizeofResource(nullptr, info);
    HGLOBAL loaded = LoadResource(nullptr, info);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (data == nullptr) return false;
    bytes.assign(static_cast<const char*>(data), size);
    return true;
}

#else

bool LoadResourceBytes(const std::string& resourceName, std::string& bytes) {
    if (kagiroku_linked_resource == nullptr) return false;
    std::size_t size = 0;
    const unsigned char* data = kagiroku_linked_resource(resourceName.c_str(), &size);
    if (data == nullptr) return false;
    bytes.assign(reinterpret_cast<const char*>(data), size);
    return true;
}

#endif

}  // namespace kagiroku
