/* The self-decrypting stub's logic: it finds the container behind its own
   image, checks the password and restores the stored file beside itself. */
#ifndef KAGIROKU_STUB_STUB_H
#define KAGIROKU_STUB_STUB_H

#include <stdint.h>

#include "engine/format/ContainerLayout.h"
#include "stub/StubPlatform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Longest password, path and stored name the stub keeps. */
#define STUB_TEXT_MAX 255

/* Exit statuses of the stub: 0 only when the file was restored. */
enum {
    STUB_EXIT_OK = 0,
    STUB_EXIT_IO_FAILURE = 1,     /* "I/O Error! (code)", "Own Path Too Long!" */
    STUB_EXIT_NO_OUTPUT = 2,      /* "Same File Error! path", "Create Error! path" */
    STUB_EXIT_DAMAGED = 3,        /* damage ("Damaged: ..."), "Size Error!", "FileName Error!" */
    STUB_EXIT_KEPT = 4,           /* an existing file of the stored name was not replaced */
    STUB_EXIT_NEEDS_WINDOWS = 5,  /* MS-DOS: a format-2 container */
    STUB_EXIT_NEWER = 6,          /* "Version Error!": a newer format-2 container */
    STUB_EXIT_WRONG_PASSWORD = 7, /* "PassWord Error!" */
    STUB_EXIT_USAGE = 8,          /* the usage was asked for (/?, -h, --help) */
    STUB_EXIT_NO_PASSWORD = 9,    /* the input ended before a password line */
    STUB_EXIT_BREAK = 255         /* Ctrl-C at the prompt */
};

/* Tries of a password typed at the prompt; one given as a word gets one. */
#define STUB_PASSWORD_TRIES 3

/* The texts that come in a language: Japanese (Shift-JIS), or English on a
   Windows whose user interface is not Japanese. A "%" stands for a number
   (SayText). */
typedef enum {
    TEXT_BANNER,
    TEXT_PROMPT,          /* "PassWord = " */
    TEXT_WRONG_PASSWORD,  /* "PassWord Error!" */
    TEXT_SIZE_ERROR,      /* "Size Error!": the trailer of a stub not ours is out of range */
    TEXT_NAME_ERROR,      /* "FileName Error!" */
    TEXT_DATA_ERROR,      /* format 1: the body is shorter than the trailer says */
    TEXT_HEADER_ERROR,    /* format 2: the header or the name block is damaged */
    TEXT_VERSION_ERROR,   /* format 2 of a newer version */
    TEXT_SAME_FILE,       /* the output would be the own file */
    TEXT_CREATE_ERROR,    /* the output cannot be created */
    TEXT_OWN_PATH_LONG,   /* Windows: the own path passes MAX_PATH */
    TEXT_IO_ERROR,        /* a file operation failed: the system's code */
    TEXT_CUT_SHORT,       /* the data ends at % */
    TEXT_APPENDED_ONE,    /* one byte appended at % */
    TEXT_APPENDED,        /* % bytes appended at % */
    TEXT_CHANGED,         /* the trailer changed at % */
    TEXT_DAMAGED_AT,      /* format 2: the piece at % does not open */
    TEXT_END_DAMAGED,     /* format 1: KeyCheck holds, PasswordLength does not */
    TEXT_NO_PASSWORD,     /* the input ended before a password line */
    TEXT_CREATED,         /* "作成 File: " */
    TEXT_EXISTING,        /* "既存 File: " */
    TEXT_KEPT_REDIRECTED, /* no console to ask: kept, and how to replace it */
    TEXT_ASK_REPLACE,     /* "上書きしますか？ (y/N) " */
    TEXT_KEPT,            /* after No */
    TEXT_USAGE_HEAD,      /* before the program's name */
    TEXT_USAGE_BODY,      /* after it: the words, the keys, the statuses */
    TEXT_PRESS_KEY,       /* Windows: before the own console window closes */
    TEXT_COUNT
} StubTextId;
/* Set by the platform before the run: the texts in English. */
extern int StubEnglish;
const char* StubText(StubTextId id);

/* A password: up to 255 bytes, blanks and all. */
typedef struct {
    unsigned char bytes[STUB_TEXT_MAX];
    uint32_t length;
} StubPassword;

/* The widest word the processor handles in one step; the rotate rule works
   on whole words where it can. */
typedef unsigned long StubWord;
enum { STUB_WORDS_PER_8 = 8 / sizeof(StubWord) };

/* A password made ready for deciphering. Positions restart at 0 in every
   block, so every block meets the same key bytes and rotations. */
typedef struct {
    /* stream[i] = password[i mod length] ^ checksum, for a whole block. */
    unsigned char stream[KR1_BLOCK_SIZE] __attribute__((aligned(8)));
    /* For each word of an 8-byte group and each step of the rotation (by 1,
       2, 4 bits): the byte lanes whose count (position + checksum) mod 8 holds
       that step. */
    StubWord lanes[STUB_WORDS_PER_8][3];
    uint32_t length; /* 0: every block passes unchanged */
    uint8_t checksum;
} StubKey;

/* Cipher (deciphering only). */
uint8_t Rotate(uint8_t value, uint32_t count); /* to the right */
uint8_t KeyChecksum(const StubPassword* password);
void PrepareKey(const StubPassword* password, StubKey* key);
void DecipherBlock(const StubKey* key, unsigned char* block, uint32_t n);
int32_t ReadAndDecipher(StubFile file, const StubKey* key, unsigned char* buffer, uint32_t n);
/* Reads n (at most 255) bytes into text; returns the count read. */
uint32_t ReadDecipheredString(StubFile file, const StubKey* key, unsigned char* text, uint32_t n);

/* Names. */
/* Shift-JIS: the first and the second byte of a double-byte character. */
int IsLeadByte(unsigned char b);
int IsTrailByte(unsigned char b);
/* Length of path's directory part, its last separator included. The separators
   and the stepping over Shift-JIS double-byte characters are given. */
uint32_t DirPartLength(const char* path, const char* separators, int shiftJis);
/* Copies the directory part of path (the platform's rules) into dir, which has
   room for STUB_PATH_ROOM bytes; returns its length. */
uint32_t ExtractDir(const char* path, char* dir);
/* Nonzero when a format-1 stored name is safe to restore: the stored-name
   rule of engine/format/StoredName.h for Shift-JIS (well-formed, no "\", ":", "/"
   or control byte, not "." or "..", no trailing dot or space, no device
   name). */
int StoredNameIsSafe(const unsigned char* name, uint32_t n);

/* Console and flow (StubIo.c). */
void Say(const char* text);
void SayNumber(uint64_t value);
void SayBytes(const char* bytes, uint32_t n);
void SayLine(const char* text);
/* Writes text with each "%" replaced by the next of the numbers, in order. */
void SayText(const char* text, uint64_t first, uint64_t second);
/* Writes a path with each control byte, on Shift-JIS systems each lead byte
   without its second byte, and elsewhere each UTF-8 C1 control as \xNN:
   names come from files and must not steer the terminal. */
void SayPath(const char* path);
void StubFail(const char* text, int status) __attribute__((noreturn));
/* Ends the run: a pending output file is removed and the secrets wiped first. */
void StubExit(int status) __attribute__((noreturn));
/* The failure report for a file operation: "I/O Error! (code)", exit 1. */
void IoFailure(int32_t code) __attribute__((noreturn));
/* Passes a platform result through, or ends with the failure report. */
int32_t Checked(int32_t result);
/* Reads exactly n bytes, or ends with the failure report. */
void ReadExactly(StubFile file, unsigned char* buffer, uint32_t n);
/* Overwrites a secret with zeros. */
void Wipe(void* secret, uint32_t n);
/* Has StubExit wipe a secret held in static memory (up to four of them). */
void WipeAtExit(void* secret, uint32_t n);

/* The output. */
/* The path of the output for a name (in the platform's encoding of paths)
   beside the own file: the one the system will write, not refused, and
   agreed to be replaced when a file is there (*replace). Ends the run with
   its line otherwise. */
const char* ChooseOutput(const char* ownPath, const char* name, uint32_t n, int replaceAgreed, int* replace);
/* Creates the pending file beside path; breaks are held from here on. */
void BeginOutput(const char* path);
/* Appends to the pending file; a break pressed meanwhile ends the run. */
void WriteOutput(const void* bytes, uint32_t n);
/* Flushes and closes the pending file and gives it the name path. */
void FinishOutput(const char* path, int replace);
/* Closes and removes the pending file, if there is one. */
void DropPending(void);
/* "作成 File: path [ size ]" */
void SayCreated(const char* path, uint64_t size);

/* Takes the next argument of the command tail at *tail into word (its first
   STUB_TEXT_MAX bytes) and moves *tail behind it; 0 when none is left.
   Arguments are split as Windows programs split their command lines: blanks
   (any byte up to 0x20) outside double quotes end one; 2n backslashes and a
   quote give n backslashes and open or close a quoted part, 2n + 1 give n and
   a quote; "" inside quotes gives a quote; any other backslash stands for
   itself. With shiftJis a double-byte character is taken whole (its second
   byte may be 0x5C). An unquoted tail splits at its blanks, as it always has. */
int NextArgument(const char** tail, unsigned char* word, uint32_t* length, int shiftJis);
/* Nonzero when an argument after the first (the password) is /Y or /y: an
   existing file of the stored name is replaced without a question. */
int ReplaceAgreed(const char* tail, int shiftJis);
/* Takes the first argument into password; 0 when there is none. */
int PasswordFromTail(const char* tail, StubPassword* password, int shiftJis);
/* Writes the prompt and reads one line of standard input into password; with
   utf8 the keys are UTF-8 and count by characters on the console. 1 when the
   line ended, 0 when the input ended with it, -1 when the input had ended
   before it. A line ends at CR, LF or CR LF. */
int PasswordFromPrompt(StubPassword* password, int utf8);
/* Nonzero when the first argument asks for the usage: /?, -h or --help. */
int UsageAsked(const char* tail);
/* With an image of ours in front (its size known from its own headers, a
   container's magic there), the file's end must hold the trailer: a cut, bytes
   appended or a changed trailer end the run with the damage and its place,
   before any password is asked. A stub of another make goes by its trailer. */
void CheckBounds(const char* ownPath);
/* The version byte of a format-2 container behind the image ("KAGIROKU" at
   the offset the file's last two bytes give), or -1 when there is none. */
int SealedVersion(const char* ownPath);
#ifndef STUB_NO_FORMAT2
/* The whole restore of a format-2 container; the exit status (STUB_EXIT_OK
   or STUB_EXIT_WRONG_PASSWORD, or a refusal's). */
int RestoreSealed(const char* ownPath, const StubPassword* password, int replaceAgreed);
/* Forgets the format-2 key, wherever the run ends. */
void ForgetSealedKey(void);
#endif
/* The whole restore; replaceAgreed lets an existing file be replaced unasked.
   The exit status, as RestoreSealed's. */
int DecryptSelf(const char* ownPath, const StubPassword* password, int replaceAgreed);
/* Banner, password, restore; returns the exit status. */
int StubMain(void);

#ifdef __cplusplus
}
#endif

#endif
