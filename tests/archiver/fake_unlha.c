/* A stand-in LHA library that answers as told and records how the binding calls it. */
#include <stdint.h>
#include <string.h>

#include "FakeUnlha.h"

#ifdef _WIN32
/* On Windows the entries use stdcall, where the callee removes its arguments. The binding's
   signature must therefore match each entry's argument count exactly. */
#define FAKE_CALL __stdcall
#else
#define FAKE_CALL
#endif

/* Which functions a fake exports is decided by its .def file or version script. */
static FakeUnlhaState state = {.version = 152, .subVersion = 3};

/* Every caller gets the one static state, so the binding and the tests see the same counters and
   answers. */
FakeUnlhaState* FakeUnlhaGetState(void) { return &state; }

/* strncpy copies at most 63 bytes and never writes the zero-initialized last byte, so lastEntry
   stays terminated. A shorter name pads the rest of the buffer with zeros. Returning 0 lets the
   word entries return the call directly. */
static int32_t Record(const char* entry) {
    ++state.calls;
    strncpy(state.lastEntry, entry, sizeof state.lastEntry - 1);
    return 0;
}

int32_t FAKE_CALL UnlhaGetVersion(void) {
    Record("UnlhaGetVersion");
    ++state.versionCalls;
    return state.version;
}

int32_t FAKE_CALL UnlhaGetSubVersion(void) {
    Record("UnlhaGetSubVersion");
    ++state.subVersionCalls;
    return state.subVersion;
}

/* Only the pointer values are kept, not what they point to. The command line alone is copied, cut
   to 1023 bytes. */
int32_t FAKE_CALL Unlha(void* window, const char* commandLine, char* output, uint32_t outputSize) {
    Record("Unlha");
    ++state.unlhaCalls;
    state.window = window;
    state.output = output;
    state.outputSize = outputSize;
    strncpy(state.commandLine, commandLine, sizeof state.commandLine - 1);
    return state.result;
}

/* The entries the program never calls: each takes its number of 32-bit words. */
#define WORDS_0 void
/* uintptr_t has the width of a pointer, which is 32 bits on a 32-bit build, where stdcall's stack
   accounting applies. */
#define WORDS_1 uintptr_t a
#define WORDS_2 uintptr_t a, uintptr_t b
#define WORDS_3 uintptr_t a, uintptr_t b, uintptr_t c
#define UNUSED_0
/* The casts mark the parameters as used, so the stubs compile without unused-parameter warnings. */
#define UNUSED_1 (void)a;
#define UNUSED_2 \
    (void)a;     \
    (void)b;
#define UNUSED_3 \
    (void)a;     \
    (void)b;     \
    (void)c;
/* Token pasting selects the parameter list and its casts by count, and #name makes the recorded
   string. For example, WORD_ENTRY(UnlhaCheckArchive, 2) defines UnlhaCheckArchive(uintptr_t a,
   uintptr_t b), which records "UnlhaCheckArchive". */
#define WORD_ENTRY(name, n) \
    int32_t FAKE_CALL name(WORDS_##n) { UNUSED_##n return Record(#name); }

/* These 38 definitions and the three entries above make up the 41 functions the tests count. */
WORD_ENTRY(UnlhaGetRunning, 0)
WORD_ENTRY(UnlhaGetBackGroundMode, 0)
WORD_ENTRY(UnlhaSetBackGroundMode, 1)
WORD_ENTRY(UnlhaGetCursorMode, 0)
WORD_ENTRY(UnlhaSetCursorMode, 1)
WORD_ENTRY(UnlhaGetCursorInterval, 0)
WORD_ENTRY(UnlhaSetCursorInterval, 1)
WORD_ENTRY(UnlhaCheckArchive, 2)
WORD_ENTRY(UnlhaConfigDialog, 3)
WORD_ENTRY(UnlhaGetFileCount, 1)
WORD_ENTRY(UnlhaOpenArchive, 3)
WORD_ENTRY(UnlhaCloseArchive, 1)
WORD_ENTRY(UnlhaFindFirst, 3)
WORD_ENTRY(UnlhaFindNext, 2)
WORD_ENTRY(UnlhaGetArcFileName, 3)
WORD_ENTRY(UnlhaGetArcFileSize, 1)
WORD_ENTRY(UnlhaGetArcOriginalSize, 1)
WORD_ENTRY(UnlhaGetArcCompressedSize, 1)
WORD_ENTRY(UnlhaGetArcRatio, 1)
WORD_ENTRY(UnlhaGetArcDate, 1)
WORD_ENTRY(UnlhaGetArcTime, 1)
WORD_ENTRY(UnlhaGetArcOSType, 1)
WORD_ENTRY(UnlhaGetFileName, 3)
WORD_ENTRY(UnlhaGetMethod, 3)
WORD_ENTRY(UnlhaGetOriginalSize, 1)
WORD_ENTRY(UnlhaGetCompressedSize, 1)
WORD_ENTRY(UnlhaGetRatio, 1)
WORD_ENTRY(UnlhaGetDate, 1)
WORD_ENTRY(UnlhaGetTime, 1)
WORD_ENTRY(UnlhaGetWriteTime, 1)
WORD_ENTRY(UnlhaGetAccessTime, 1)
WORD_ENTRY(UnlhaGetCreateTime, 1)
WORD_ENTRY(UnlhaGetCRC, 1)
WORD_ENTRY(UnlhaGetAttribute, 1)
WORD_ENTRY(UnlhaGetOSType, 1)
WORD_ENTRY(UnlhaQueryFunctionList, 1)
WORD_ENTRY(UnlhaSetOwnerWindow, 1)
WORD_ENTRY(UnlhaClearOwnerWindow, 0)
