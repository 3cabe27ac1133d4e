// Explorer's entries for the program: the Send To shortcut through the shell's link object, the verb in the
// user's own classes.
#include "ui/win32/ExplorerEntries.h"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

#include "engine/core/IoError.h"
#include "engine/files/FilePlatform.h"
#include "engine/files/PendingFile.h"
#include "engine/text/WideText.h"

namespace kagiroku {
namespace {

// The keys above the verb's, innermost first. Windows always has "Software" (Wine may lack "Classes" too).
const wchar_t* const ParentKeys[] = {L"Software\\Classes\\*\\shell", L"Software\\Classes\\*", L"Software\\Classes"};
const wchar_t* const ParentNames[] = {L"shell", L"*", L"Classes"};
constexpr DWORD ParentCount = 3;
const wchar_t* const CommandKey = L"Software\\Classes\\*\\shell\\KagiRoku\\command";
// How many of the keys above ours registering made (innermost first), kept in our key so that removing it
// takes exactly those, whichever run of the program does it.
const wchar_t* const CreatedKeysValue = L"CreatedKeys";

bool SameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// COM for the shell's link object, for as long as one call needs it.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    void** out() { return reinterpret_cast<void**>(&p_); }

private:
    T* p_ = nullptr;
};

class Key {
public:
    Key() = default;
    ~Key() { Close(); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY get() const { return h_; }
    HKEY* out() { return &h_; }
    void Close() {
        if (h_) RegCloseKey(h_);
        h_ = nullptr;
    }

private:
    HKEY h_ = nullptr;
};

unsigned long ErrorOf(HRESULT result) {
    return HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result) : static_cast<unsigned long>(result);
}

// --- the Send To shortcut

// The target of a shortcut file, or "" when it is none (or cannot be read).
std::wstring ShortcutTarget(const std::wstring& path) {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.out())) ||
        FAILED(link->QueryInterface(IID_IPersistFile, file.out())) || FAILED(file->Load(path.c_str(), STGM_READ)))
        return std::wstring();
    std::vector<wchar_t> target(32768, L'\0');
    if (link->GetPath(target.data(), static_cast<int>(target.size()), nullptr, SLGP_RAWPATH) != S_OK)
        return std::wstring();
    return target.data();
}

// The bytes of a shortcut to the program, as the shell's link object writes them.
HRESULT ShortcutBytes(const std::wstring& program, std::string& bytes) {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistStream> persist;
    ComPtr<IStream> stream;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.out());
    if (SUCCEEDED(result)) result = link->SetPath(program.c_str());
    if (SUCCEEDED(result)) result = link->SetIconLocation(program.c_str(), 0);
    if (SUCCEEDED(result)) result = link->QueryInterface(IID_IPersistStream, persist.out());
    if (SUCCEEDED(result)) result = CreateStreamOnHGlobal(nullptr, TRUE, reinterpret_cast<IStream**>(stream.out()));
    if (SUCCEEDED(result)) result = persist->Save(stream.get(), TRUE);
    if (FAILED(result)) return result;
    // The stream's memory may be larger than what was written: its position tells.
    ULARGE_INTEGER end = {};
    const LARGE_INTEGER zero = {};
    if (FAILED(result = stream->Seek(zero, STREAM_SEEK_CUR, &end))) return result;
    HGLOBAL memory = nullptr;
    if (FAILED(result = GetHGlobalFromStream(stream.get(), &memory))) return result;
    const void* data = GlobalLock(memory);
    if (!data) return E_OUTOFMEMORY;
    bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(end.QuadPart));
    GlobalUnlock(memory);
    return S_OK;
}

unsigned long RegisterSendTo(const std::wstring& program) {
    const std::wstring path = SendToShortcutPath();
    if (path.empty()) return ERROR_PATH_NOT_FOUND;
    std::string bytes;
    const HRESULT made = ShortcutBytes(program, bytes);
    if (FAILED(made)) return ErrorOf(made);
    // Written whole under a name of its own, then renamed onto the shortcut's name.
    try {
        PendingFile shortcut(Narrow(path));
        shortcut.File().Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        shortcut.Commit(true);
    } catch (const IoError& error) {
        return static_cast<unsigned long>(error.Code());
    }
    SHChangeNotify(SHCNE_CREATE, SHCNF_PATHW, path.c_str(), nullptr);
    return 0;
}

unsigned long UnregisterSendTo(const std::wstring& program) {
    const std::wstring path = SendToShortcutPath();
    if (path.empty() || !SameName(ShortcutTarget(path), program)) return 0;
    if (!DeleteFileW(path.c_str())) return GetLastError();
    SHChangeNotify(SHCNE_DELETE, SHCNF_PATHW, path.c_str(), nullptr);
    return 0;
}

// --- the verb

LSTATUS SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::wstring ReadText(const wchar_t* key, const wchar_t* name) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return std::wstring();
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS)
        return std::wstring();
    return text.data();
}

DWORD CreatedKeys() {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, VerbKeyPath, CreatedKeysValue, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return 0;
    return value > ParentCount ? ParentCount : value;
}

// Removes a key that holds no value and no key; one that holds anything stays.
void RemoveIfEmpty(const wchar_t* path) {
    Key key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, key.out()) != ERROR_SUCCESS) return;
    DWORD subkeys = 0, values = 0;
    if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS ||
        subkeys != 0 || values != 0)
        return;
    RegDeleteKeyW(HKEY_CURRENT_USER, path);
}

// Removes our key and, of the keys above it, the ones registering made (`created` of them) if they are empty.
LSTATUS RemoveVerbKeys(DWORD created) {
    LSTATUS status = RegDeleteKeyW(HKEY_CURRENT_USER, CommandKey);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return status;
    // Fails, and keeps the key, if anyone put a key of their own inside ours.
    status = RegDeleteKeyW(HKEY_CURRENT_USER, VerbKeyPath);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return status;
    for (DWORD i = 0; i < created; ++i)
        RemoveIfEmpty(ParentKeys[i]);
    return ERROR_SUCCESS;
}

unsigned long RegisterVerb(const std::wstring& program, const std::string& caption) {
    // Each key of the way opened or made from "Software" down, and what was made counted.
    const DWORD earlier = CreatedKeys();
    Key parents[ParentCount + 1], verb, command;
    DWORD created = 0, disposition = 0;
    LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_CREATE_SUB_KEY, parents[ParentCount].out());
    for (DWORD i = ParentCount; i-- > 0 && status == ERROR_SUCCESS;) {
        status = RegCreateKeyExW(parents[i + 1].get(), ParentNames[i], 0, nullptr, 0, KEY_CREATE_SUB_KEY, nullptr,
                                 parents[i].out(), &disposition);
        if (status == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY && created == 0) created = i + 1;
    }
    bool madeVerb = false;
    if (status == ERROR_SUCCESS) {
        status = RegCreateKeyExW(parents[0].get(), L"KagiRoku", 0, nullptr, 0, KEY_SET_VALUE | KEY_CREATE_SUB_KEY,
                                 nullptr, verb.out(), &disposition);
        madeVerb = status == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
        // Keys made by an earlier registration stay counted when this one replaces it.
        if (status == ERROR_SUCCESS && !madeVerb && earlier > created) created = earlier;
    }
    if (status == ERROR_SUCCESS) status = SetText(verb.get(), nullptr, Wide(caption));
    if (status == ERROR_SUCCESS) status = SetText(verb.get(), L"Icon", program + L",0");
    // Offered for one selected file: Explorer never starts a window per file.
    if (status == ERROR_SUCCESS) status = SetText(verb.get(), L"MultiSelectModel", L"Single");
    if (status == ERROR_SUCCESS)
        status = RegSetValueExW(verb.get(), CreatedKeysValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&created),
                                sizeof created);
    if (status == ERROR_SUCCESS)
        status = RegCreateKeyExW(verb.get(), L"command", 0, nullptr, 0, KEY_SET_VALUE, nullptr, command.out(), nullptr);
    if (status == ERROR_SUCCESS) status = SetText(command.get(), nullptr, VerbCommand(program));
    if (status != ERROR_SUCCESS) {
        // Half a verb of ours is taken away again; one that was there before stays as it now is.
        command.Close();
        verb.Close();
        for (Key& parent : parents)
            parent.Close();
        if (madeVerb)
            RemoveVerbKeys(created);
        else
            for (DWORD i = 0; i < created; ++i)
                RemoveIfEmpty(ParentKeys[i]);
        return static_cast<unsigned long>(status);
    }
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return 0;
}

unsigned long UnregisterVerb(const std::wstring& program) {
    if (!IsRegistered(ExplorerEntry::Verb, program)) return 0;
    const LSTATUS status = RemoveVerbKeys(CreatedKeys());
    if (status != ERROR_SUCCESS) return static_cast<unsigned long>(status);
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return 0;
}

}  // namespace

std::wstring SendToShortcutPath() {
    wchar_t* folder = nullptr;
    std::wstring path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_SendTo, 0, nullptr, &folder)))
        path = std::wstring(folder) + L"\\KagiRoku.lnk";
    CoTaskMemFree(folder);
    return path;
}

std::wstring ThisProgram() {
    std::vector<wchar_t> name(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    return std::wstring(name.data(), length);
}

std::wstring VerbCommand(const std::wstring& program) { return L"\"" + program + L"\" \"%1\""; }

bool IsRegistered(ExplorerEntry entry, const std::wstring& program) {
    if (entry == ExplorerEntry::Verb) return SameName(ReadText(CommandKey, nullptr), VerbCommand(program));
    const ComScope com;
    const std::wstring path = SendToShortcutPath();
    return !path.empty() && SameName(ShortcutTarget(path), program);
}

unsigned long Register(ExplorerEntry entry, const std::wstring& program, const std::string& caption) {
    if (entry == ExplorerEntry::Verb) return RegisterVerb(program, caption);
    const ComScope com;
    return RegisterSendTo(program);
}

unsigned long Unregister(ExplorerEntry entry, const std::wstring& program) {
    if (entry == ExplorerEntry::Verb) return UnregisterVerb(program);
    const ComScope com;
    return UnregisterSendTo(program);
}

}  // namespace kagiroku
