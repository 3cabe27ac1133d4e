/* What a fake LHA library answers, and what it remembers of the calls it received. */
#ifndef KAGIROKU_TESTS_FAKE_UNLHA_H
#define KAGIROKU_TESTS_FAKE_UNLHA_H

#include <stdint.h>

typedef struct FakeUnlhaState {
    /* Answers of UnlhaGetVersion, UnlhaGetSubVersion and Unlha. */
    int32_t version;
    int32_t subVersion;
    int32_t result;
    /* Calls of every entry, of the three the program uses, and the last entry's name. */
    int calls;
    int versionCalls;
    int subVersionCalls;
    int unlhaCalls;
    char lastEntry[64];
    /* The arguments of the last Unlha call; the line is copied byte for byte. */
    void* window;
    char* output;
    uint32_t outputSize;
    char commandLine[1024];
} FakeUnlhaState;

/* Exported by every fake (cdecl, undecorated), beside the entry points it offers. */
typedef FakeUnlhaState* (*FakeUnlhaGetStateProc)(void);
#define FAKE_UNLHA_STATE_ENTRY "FakeUnlhaGetState"

#endif
