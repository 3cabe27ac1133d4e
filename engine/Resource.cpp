// The stub image as a program resource: RCDATA on Windows, a linked-in byte array on Linux.
#include "engine/Container.h"

#ifdef _WIN32
#include <windows.h>

#include "engine/WideText.h"
#else
#include "engine/LinkedResource.h"

// Defined by the stub image's object library when a program links it in; a
// program without it finds no resource.
#pragma weak kagiroku_linked_resource
#endif

namespace kagiroku {

#ifdef _WIN32

int32_t ExtractResourceToFile(const std::string& targetPath, const std::string& resourceName) {
    HRSRC info = FindResourceW(nullptr, Wide(resourceName).c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (info == nullptr) return 0;
    const DWORD size = SizeofResource(nullptr, info);
    HGLOBAL loaded = LoadResource(nullptr, info);
    if (loaded == nullptr) return 0;
    const void* data = LockResource(loaded);
    if (data == nullptr) {
        FreeResource(loaded);
        return 0;
    }
    int32_t result = 0;
    try {
        result = WriteBufferToFile(targetPath, data, static_cast<int32_t>(size));
    } catch (...) {
        FreeResource(loaded);
        throw;
    }
    FreeResource(loaded);
    return result;
}

bool LoadResourceBytes(const std::string& resourceName, std::string& bytes) {
    HRSRC info = FindResourceW(nullptr, Wide(resourceName).c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (info == nullptr) return false;
    const DWORD size = SizeofResource(nullptr, info);
    // Resources of a loaded module stay mapped; FreeResource does nothing.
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

int32_t ExtractResourceToFile(const std::string& targetPath, const std::string& resourceName) {
    if (kagiroku_linked_resource == nullptr) return 0;
    std::size_t size = 0;
    const unsigned char* data = kagiroku_linked_resource(resourceName.c_str(), &size);
    if (data == nullptr || size > 0x7FFFFFFF) return 0;
    return WriteBufferToFile(targetPath, data, static_cast<int32_t>(size));
}

#endif

}  // namespace kagiroku
