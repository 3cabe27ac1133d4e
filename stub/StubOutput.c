/* Where the restored file goes and how it gets there: the stored name beside
   the own file, as the system will write it, replaced only with consent, and
   written under a name of the stub's own that takes the final name only when
   the file is whole. */
#include "stub/Stub.h"

static char pendingPath[STUB_PATH_ROOM];
static StubFile pendingFile = -1;
static int pending;
/* Prefix and tries of the pending file's name: ~KAGI000.~@@ to ~KAGI099.~@@,
   a short name that MS-DOS takes as it is. */
static const char kPendingName[] = "~KAGI000.~@@";
enum { kPendingTries = 100 };

/* Ends the run for an output that will not be written, naming its path. */
static void OutputRefused(const char* what, const char* path) {
    Say(what);
    SayPath(path);
    SayLine("");
    StubExit(STUB_EXIT_NO_OUTPUT);
}

/* Asks at the console whether the file at path may be replaced; No unless
   the answer is Y. Standard input from a file or a pipe answers No. */
static int MayReplace(const char* path) {
    Say(StubText(TEXT_EXISTING));
    SayPath(path);
    SayLine("");
    if (!PlatformBeginKeys()) {
        PlatformEndKeys();
        SayLine(StubText(TEXT_KEPT_REDIRECTED));
        return 0;
    }
    Say(StubText(TEXT_ASK_REPLACE));
    int c = PlatformReadKey();
    PlatformEndKeys();
    if (c == 0x03) StubExit(STUB_EXIT_BREAK);
    int yes = c == 'Y' || c == 'y';
    SayLine(yes ? "Y" : "N");
    if (!yes) SayLine(StubText(TEXT_KEPT));
    return yes;
}

const char* ChooseOutput(const char* ownPath, const char* name, uint32_t n, int replaceAgreed, int* replace) {
    static char composed[2 * STUB_PATH_ROOM], path[STUB_PATH_ROOM];
    uint32_t dirLength = ExtractDir(ownPath, composed);
    uint32_t at = dirLength > STUB_PATH_ROOM - 1 ? STUB_PATH_ROOM - 1 : dirLength;
    for (uint32_t i = 0; i < n && at + i < sizeof composed - 1; ++i)
        composed[at + i] = name[i];
    composed[at + n < sizeof composed ? at + n : sizeof composed - 1] = 0;
    /* The path is kept whole or refused; a cut name would be another file. */
    if (dirLength + n > PlatformPathMax || !PlatformRealPath(composed, path))
        OutputRefused(StubText(TEXT_CREATE_ERROR), composed);
    /* From here on the name is the one the system writes, which is what the
       checks ask about and what the lines say. */
    int state = PlatformPathState(path);
    if (state == STUB_OTHER) OutputRefused(StubText(TEXT_CREATE_ERROR), path);
    if (state == STUB_REGULAR_FILE && PlatformSameFile(path, ownPath)) OutputRefused(StubText(TEXT_SAME_FILE), path);
    if (state == STUB_REGULAR_FILE && !replaceAgreed && !MayReplace(path)) StubExit(STUB_EXIT_KEPT);
    *replace = state == STUB_REGULAR_FILE;
    return path;
}

void BeginOutput(const char* path) {
    /* A break while the pending file exists removes it before the end. */
    PlatformHoldBreaks(1);
    uint32_t at = ExtractDir(path, pendingPath);
    if (at + sizeof kPendingName > sizeof pendingPath) OutputRefused(StubText(TEXT_CREATE_ERROR), path);
    for (uint32_t i = 0; i < sizeof kPendingName; ++i)
        pendingPath[at + i] = kPendingName[i];
    for (uint32_t n = 0; n < kPendingTries; ++n) {
        pendingPath[at + 6] = (char)('0' + n / 10);
        pendingPath[at + 7] = (char)('0' + n % 10);
        StubFile file = PlatformCreateNew(pendingPath);
        if (file >= 0) {
            pendingFile = file;
            pending = 1;
            return;
        }
        if (file != -STUB_NAME_TAKEN) break;
    }
    OutputRefused(StubText(TEXT_CREATE_ERROR), path);
}

void WriteOutput(const void* bytes, uint32_t n) {
    if ((uint32_t)Checked(PlatformWriteFile(pendingFile, bytes, n)) != n) IoFailure(STUB_DISK_FULL);
    if (PlatformBreakPressed()) StubExit(STUB_EXIT_BREAK);
}

void FinishOutput(const char* path, int replace) {
    Checked(PlatformFlush(pendingFile));
    StubFile written = pendingFile;
    pendingFile = -1;
    Checked(PlatformClose(written));
    if (PlatformBreakPressed()) StubExit(STUB_EXIT_BREAK);
    if (PlatformRename(pendingPath, path, replace) < 0) OutputRefused(StubText(TEXT_CREATE_ERROR), path);
    pending = 0;
    PlatformHoldBreaks(0);
}

void DropPending(void) {
    if (pendingFile >= 0) PlatformClose(pendingFile);
    if (pending) PlatformRemove(pendingPath);
    pendingFile = -1;
    pending = 0;
}

void SayCreated(const char* path, uint64_t size) {
    Say(StubText(TEXT_CREATED));
    SayPath(path);
    Say(" [ ");
    SayNumber(size);
    SayLine(" ]");
}
