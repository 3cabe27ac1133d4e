/* The stub's Windows platform layer: a console program on kernel32 alone, with
   its own entry point and no C run-time. Lines reach a console as wide
   characters, and a redirected output as UTF-8; they are English on a Windows
   whose user interface is not Japanese.
   Paths are held as UTF-8 and meet the system through the wide API, so every
   name survives whatever the ANSI code page; stored names, and the passwords
   of format 1, are Shift-JIS (code page 932) on every Windows. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "stub/Stub.h"

const char PlatformSeparators[] = "\\:";
const int PlatformShiftJisPaths = 0;
const uint32_t PlatformPathMax = STUB_PATH_ROOM - 1;

/* The code page of the stub's own texts and of stored names: Shift-JIS. */
enum { kShiftJis = 932, kWideChunk = 256, kMaxFiles = 4 };

/* The own path as UTF-8, or none when it is too long to be opened. */
static char ownPath[STUB_PATH_ROOM];
static int ownPathKnown;
static const char* commandTail = "";
static HANDLE input, output;
static int outputIsConsole;
static DWORD savedInputMode;
static int keysFromConsole, inputModeChanged;
/* Keys as read: the bytes of a redirected input, or typed keys as password
   bytes (Shift-JIS, or UTF-8 once passwords are UTF-8: up to 3 bytes for each
   of kWideKeys characters). */
enum { kWideKeys = 64 };
static unsigned char keys[3 * kWideKeys];
static int utf8Keys;
static DWORD keyCount, keyNext;
static HANDLE files[kMaxFiles];

/* A failed call's error code as a negative result, never 0. */
static int32_t LastError(void) {
    DWORD code = GetLastError() & 0x7FFFFFFF;
    return -(int32_t)(code ? code : ERROR_GEN_FAILURE);
}

const char* PlatformOwnPath(void) { return ownPathKnown ? ownPath : NULL; }

/* A UTF-8 path as the wide string the system takes (MAX_PATH units); 0 when
   it is longer. */
static int WidePath(const char* path, WCHAR* wide) {
    return MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, MAX_PATH) > 0;
}

uint32_t PlatformNameFromStored(const unsigned char* name, uint32_t n, char* out) {
    WCHAR wide[STUB_TEXT_MAX];
    int count = MultiByteToWideChar(kShiftJis, MB_ERR_INVALID_CHARS, (const char*)name, (int)n, wide, STUB_TEXT_MAX);
    if (count <= 0) return 0;
    int length = WideCharToMultiByte(CP_UTF8, 0, wide, count, out, 3 * STUB_TEXT_MAX, NULL, NULL);
    return length > 0 ? (uint32_t)length : 0;
}

const char* PlatformCommandTail(void) { return commandTail; }

/* What follows the program's name on its command line: a quoted name ends at
   the closing quote, a plain one at the first blank. */
static const WCHAR* SkipWideProgramName(const WCHAR* line) {
    if (*line == '"') {
        ++line;
        while (*line && *line != '"')
            ++line;
        return *line ? line + 1 : line;
    }
    while (*line > 0x20)
        ++line;
    return line;
}

/* Typed text as the bytes of a password: UTF-8 for format 2; Shift-JIS for
   format 1, on every Windows, as the window stores it. A character Shift-JIS
   cannot hold becomes 0xFF, a byte no Shift-JIS text holds, so that it never
   stands for another character (as a best fit or a '?' would). */
static int PasswordBytes(const WCHAR* wide, int count, char* out, int room) {
    if (utf8Keys) return count ? WideCharToMultiByte(CP_UTF8, 0, wide, count, out, room, NULL, NULL) : 0;
    int length = 0;
    for (int i = 0; i < count;) {
        int units = IS_HIGH_SURROGATE(wide[i]) && i + 1 < count && IS_LOW_SURROGATE(wide[i + 1]) ? 2 : 1;
        char bytes[4];
        BOOL usedDefault = FALSE;
        int n = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide + i, units, bytes, sizeof bytes, NULL,
                                    &usedDefault);
        if (n <= 0 || usedDefault) {
            bytes[0] = (char)0xFF;
            n = 1;
        }
        if (length + n > room) break;
        for (int k = 0; k < n; ++k)
            out[length++] = bytes[k];
        i += units;
    }
    return length;
}

/* The words after the program's name, from the wide command line, as
   password bytes; the password is the first of them, so a start of 1024
   characters will do. */
static void TailFromCommandLine(void) {
    static char tail[3 * 1024 + 1];
    const WCHAR* words = SkipWideProgramName(GetCommandLineW());
    int n = 0;
    while (n < 1024 && words[n])
        ++n;
    int length = PasswordBytes(words, n, tail, sizeof tail - 1);
    tail[length > 0 ? length : 0] = 0;
    commandTail = tail;
}

void PlatformUtf8Passwords(void) {
    utf8Keys = 1;
    TailFromCommandLine();
}

/* How many of the n bytes to convert at once: at most kWideChunk, never
   parting a double-byte character. */
static uint32_t ChunkLength(const char* bytes, uint32_t n) {
    uint32_t at = 0;
    while (at < n) {
        uint32_t step = IsLeadByte((unsigned char)bytes[at]) && at + 1 < n ? 2 : 1;
        if (at + step > kWideChunk) break;
        at += step;
    }
    return at;
}

/* Writes the bytes as they are to a redirected output. */
static void WriteBytes(const char* bytes, uint32_t n) {
    while (n) {
        DWORD written = 0;
        if (!WriteFile(output, bytes, n, &written, NULL) || written == 0) return;
        bytes += written;
        n -= written;
    }
}

/* The stub's texts are Shift-JIS: a console gets them as wide characters, a
   redirected output as UTF-8, as the paths. */
void PlatformWrite(const char* bytes, uint32_t n) {
    WCHAR wide[kWideChunk];
    char utf8[3 * kWideChunk];
    DWORD written;
    while (n) {
        uint32_t take = ChunkLength(bytes, n);
        int count = MultiByteToWideChar(kShiftJis, 0, bytes, (int)take, wide, kWideChunk);
        if (outputIsConsole) {
            /* Without the code page or the wide call, the bytes as they are. */
            if (count <= 0 || !WriteConsoleW(output, wide, (DWORD)count, &written, NULL))
                WriteConsoleA(output, bytes, take, &written, NULL);
        } else {
            int length = count > 0 ? WideCharToMultiByte(CP_UTF8, 0, wide, count, utf8, sizeof utf8, NULL, NULL) : 0;
            if (length > 0)
                WriteBytes(utf8, (uint32_t)length);
            else
                WriteBytes(bytes, take);
        }
        bytes += take;
        n -= take;
    }
}

/* Ctrl-Break at the prompt ends the run as Ctrl-C does, the console's mode
   given back first. */
static BOOL WINAPI BreakAtPrompt(DWORD event) {
    (void)event;
    PlatformExit(STUB_EXIT_BREAK);
}

static volatile LONG breakPressed;

static BOOL WINAPI NoteBreak(DWORD event) {
    breakPressed = 1;
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    /* The console window closes, the user logs off or the system shuts down:
       the process ends when this returns. The run sees the break after the
       block it is writing and ends itself, removing its file; meanwhile this
       waits (the system allows a few seconds). */
    for (int waited = 0; waited < 40; ++waited)
        Sleep(100);
    return FALSE;
}

void PlatformHoldBreaks(int hold) { SetConsoleCtrlHandler(NoteBreak, hold ? TRUE : FALSE); }

int PlatformBreakPressed(void) { return breakPressed != 0; }

void PlatformWritePath(const char* bytes, uint32_t n) {
    /* A path reaches a console whole, and a redirected output as its UTF-8. */
    static WCHAR wide[STUB_PATH_ROOM];
    if (!outputIsConsole) {
        WriteBytes(bytes, n);
        return;
    }
    int count = n ? MultiByteToWideChar(CP_UTF8, 0, bytes, (int)n, wide, STUB_PATH_ROOM) : 0;
    DWORD written;
    if (count > 0) WriteConsoleW(output, wide, (DWORD)count, &written, NULL);
}

int PlatformBeginKeys(void) {
    keysFromConsole = GetConsoleMode(input, &savedInputMode);
    if (!keysFromConsole) return 0;
    /* Keys arrive one by one and unechoed; Ctrl-C arrives as a byte. */
    DWORD keyMode = savedInputMode & ~(DWORD)(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
    inputModeChanged = SetConsoleMode(input, keyMode);
    SetConsoleCtrlHandler(BreakAtPrompt, TRUE);
    return 1;
}

/* Keys typed as wide characters, delivered as password bytes. */
static BOOL ReadConsoleKeys(void) {
    WCHAR wide[kWideKeys];
    DWORD count = 0;
    if (!ReadConsoleW(input, wide, kWideKeys, &count, NULL)) return FALSE;
    int n = PasswordBytes(wide, (int)count, (char*)keys, sizeof keys);
    keyCount = n > 0 ? (DWORD)n : 0;
    return TRUE;
}

int PlatformReadKey(void) {
    while (keyNext == keyCount) {
        keyNext = keyCount = 0;
        BOOL read = keysFromConsole ? ReadConsoleKeys() : ReadFile(input, keys, kWideKeys, &keyCount, NULL);
        if (!read || (!keysFromConsole && keyCount == 0)) return -1;
    }
    return keys[keyNext++];
}

void PlatformEndKeys(void) {
    if (inputModeChanged) SetConsoleMode(input, savedInputMode);
    if (keysFromConsole) SetConsoleCtrlHandler(BreakAtPrompt, FALSE);
    inputModeChanged = keysFromConsole = 0;
}

/* Files are small numbers standing for their handles. */
static StubFile Track(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    for (StubFile i = 0; i < kMaxFiles; ++i) {
        if (!files[i]) {
            files[i] = handle;
            return i;
        }
    }
    CloseHandle(handle);
    return -ERROR_TOO_MANY_OPEN_FILES;
}

static HANDLE Handle(StubFile file) { return file >= 0 && file < kMaxFiles ? files[file] : NULL; }

/* Opens never lock other programs out of the file. */
static const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/* CreateFileW on a UTF-8 path. */
static StubFile Open(const char* path, DWORD access, DWORD disposition) {
    WCHAR wide[MAX_PATH];
    if (!WidePath(path, wide)) return -ERROR_FILENAME_EXCED_RANGE;
    return Track(CreateFileW(wide, access, kShareAll, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL));
}

StubFile PlatformOpenRead(const char* path) { return Open(path, GENERIC_READ, OPEN_EXISTING); }

StubFile PlatformCreateNew(const char* path) {
    StubFile file = Open(path, GENERIC_WRITE, CREATE_NEW);
    return file == -ERROR_ALREADY_EXISTS ? -STUB_NAME_TAKEN : file;
}

int PlatformRealPath(const char* path, char* real) {
    uint32_t n = 0;
    while ((real[n] = path[n]) != 0)
        ++n;
    return 1;
}

int PlatformPathState(const char* path) {
    WCHAR wide[MAX_PATH];
    if (!WidePath(path, wide)) return STUB_OTHER;
    DWORD attributes = GetFileAttributesW(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? STUB_NOTHING : STUB_OTHER;
    }
    return attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE) ? STUB_OTHER : STUB_REGULAR_FILE;
}

int32_t PlatformRename(const char* from, const char* to, int replace) {
    WCHAR wideFrom[MAX_PATH], wideTo[MAX_PATH];
    if (!WidePath(from, wideFrom) || !WidePath(to, wideTo)) return -ERROR_FILENAME_EXCED_RANGE;
    DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return MoveFileExW(wideFrom, wideTo, flags) ? 0 : LastError();
}

int32_t PlatformRemove(const char* path) {
    WCHAR wide[MAX_PATH];
    if (!WidePath(path, wide)) return -ERROR_FILENAME_EXCED_RANGE;
    return DeleteFileW(wide) ? 0 : LastError();
}

int32_t PlatformFlush(StubFile file) { return FlushFileBuffers(Handle(file)) ? 0 : LastError(); }

int32_t PlatformSize(StubFile file) {
    DWORD high = 0;
    DWORD low = GetFileSize(Handle(file), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return LastError();
    if (high || low > 0x7FFFFFFF) return -ERROR_FILE_TOO_LARGE;
    return (int32_t)low;
}

int32_t PlatformSeek(StubFile file, int32_t offset) {
    if (offset < 0) return -ERROR_NEGATIVE_SEEK;
    if (SetFilePointer(Handle(file), offset, NULL, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return LastError();
    return 0;
}

int64_t PlatformSize64(StubFile file) {
    LARGE_INTEGER size;
    return GetFileSizeEx(Handle(file), &size) ? size.QuadPart : LastError();
}

int32_t PlatformSeek64(StubFile file, int64_t offset) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (offset < 0) return -ERROR_NEGATIVE_SEEK;
    return SetFilePointerEx(Handle(file), at, NULL, FILE_BEGIN) ? 0 : LastError();
}

int32_t PlatformRead(StubFile file, void* buffer, uint32_t n) {
    uint32_t got = 0;
    while (got < n) {
        DWORD read = 0;
        if (!ReadFile(Handle(file), (char*)buffer + got, n - got, &read, NULL)) return LastError();
        if (read == 0) break;
        got += read;
    }
    return (int32_t)got;
}

int32_t PlatformWriteFile(StubFile file, const void* buffer, uint32_t n) {
    uint32_t put = 0;
    while (put < n) {
        DWORD written = 0;
        if (!WriteFile(Handle(file), (const char*)buffer + put, n - put, &written, NULL)) return LastError();
        if (written == 0) break;
        put += written;
    }
    return (int32_t)put;
}

int32_t PlatformClose(StubFile file) {
    HANDLE handle = Handle(file);
    if (handle) files[file] = NULL;
    return CloseHandle(handle) ? 0 : LastError();
}

/* The volume and file index of an existing file; 0 when it cannot be asked. */
static int Identify(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
    WCHAR wide[MAX_PATH];
    if (!WidePath(path, wide)) return 0;
    HANDLE handle = CreateFileW(wide, 0, kShareAll, NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    int known = GetFileInformationByHandle(handle, info);
    CloseHandle(handle);
    return known;
}

int PlatformSameFile(const char* a, const char* b) {
    BY_HANDLE_FILE_INFORMATION ia, ib;
    return Identify(a, &ia) && Identify(b, &ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

/* Nonzero when the stub runs in a console window of its own (started by a
   double click, say), which closes with it: no other program is attached to
   the console, and both its input and output are that console. */
static int OwnConsoleWindow(void) {
    DWORD processes[2], mode;
    return outputIsConsole && GetConsoleMode(input, &mode) && GetConsoleProcessList(processes, 2) == 1;
}

void PlatformExit(int status) {
    PlatformEndKeys();
    /* Its own window would take the lines away with it: one key first. Never
       after a break, which asks to end at once, nor after the usage, which
       a word typed at a prompt asked for. */
    if (status != STUB_EXIT_BREAK && status != STUB_EXIT_USAGE && OwnConsoleWindow()) {
        Say(StubText(TEXT_PRESS_KEY));
        PlatformBeginKeys();
        keyNext = keyCount; /* keys typed earlier do not count */
        PlatformReadKey();
        PlatformEndKeys();
        Say("\r\n");
    }
    ExitProcess((UINT)status);
}

/* The entry point named in the PE header. */
void WinStubStart(void) __attribute__((noreturn));
void WinStubStart(void) {
    input = GetStdHandle(STD_INPUT_HANDLE);
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    outputIsConsole = GetConsoleMode(output, &mode) != 0;
    StubEnglish = PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_JAPANESE;
    /* The own path must open as it is: a cut one would name another file. */
    WCHAR wide[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, wide, MAX_PATH);
    ownPathKnown = length > 0 && length < MAX_PATH &&
                   WideCharToMultiByte(CP_UTF8, 0, wide, -1, ownPath, sizeof ownPath, NULL, NULL) > 0;
    TailFromCommandLine();
    PlatformExit(StubMain());
}
