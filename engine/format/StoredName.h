/* Which stored names may be written or restored: the rule every reader and
   writer of both formats applies alike, the self-decrypting program included.
   Freestanding C: no C library call, so the stub carries the same source. */
#ifndef KAGIROKU_ENGINE_STOREDNAME_H
#define KAGIROKU_ENGINE_STOREDNAME_H

#ifdef __cplusplus
extern "C" {
#endif

/* What is wrong with a stored name, or KR_NAME_OK. Of several faults, the
   one of the lowest status is given. */
enum KrNameStatus {
    KR_NAME_OK = 0,
    KR_NAME_EMPTY = 1,     /* no bytes */
    KR_NAME_TOO_LONG = 2,  /* more bytes than the caller's limit */
    KR_NAME_ENCODING = 3,  /* not valid UTF-8 (shortest form, no surrogates), or not valid Shift-JIS */
    KR_NAME_DOTS = 4,      /* "." or ".." */
    KR_NAME_SEPARATOR = 5, /* holds "/", "\" or ":" */
    KR_NAME_CONTROL = 6,   /* holds U+0000-U+001F, U+007F or U+0080-U+009F */
    KR_NAME_BIDI = 7,      /* holds U+202A-U+202E or U+2066-U+2069 (embedding, override, isolate) */
    KR_NAME_BOM = 8,       /* holds U+FEFF */
    KR_NAME_TRAILING = 9,  /* ends in "." or " ", which Windows drops */
    KR_NAME_DEVICE = 10,   /* CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$, any case, any extension */
    KR_NAME_RESERVED = 11  /* portable rule: holds < > " | ? *, which Windows refuses in a name */
};

/* Whether Windows reads name[0..n) as a device (KR_NAME_DEVICE): the part
   before the first dot, spaces at its end dropped, in any case. */
int kr_is_device_name(const unsigned char* name, unsigned long n);

/* The status of name[0..n) as UTF-8 (format 2) with at most maxBytes bytes. */
int kr_stored_name_status(const unsigned char* name, unsigned long n, unsigned long maxBytes);

/* The rule for names written from now on: the stored-name rule, and a name
   that every system holds as the same file: no < > " | ? * (KR_NAME_RESERVED),
   and no device name Windows also knows with a superscript digit (COM¹ to
   COM³, LPT¹ to LPT³) or with spaces in front (" CON") (KR_NAME_DEVICE).
   Writers apply it; readers apply it where the system cannot hold such a
   name as written (kr_restorable_name_status). */
int kr_portable_name_status(const unsigned char* name, unsigned long n, unsigned long maxBytes);
/* The longest name the portable rule allows: 255 bytes, which every system
   holds (Linux counts a name's bytes, Windows its UTF-16 units, of which a
   255-byte UTF-8 name never has more); a longer one is KR_NAME_TOO_LONG. */
#define KR_MAX_PORTABLE_NAME 255ul

/* The rule a reader applies before it restores a name on this system: the
   portable rule on Windows, the stored-name rule elsewhere (a name written
   before the portable rule stays readable where it can be held). */
int kr_restorable_name_status(const unsigned char* name, unsigned long n, unsigned long maxBytes);

/* The same rules for a Shift-JIS (CP932) name of format 1: the characters it
   cannot hold (C1 controls, the marks above) need no check. */
int kr_stored_name_status_cp932(const unsigned char* name, unsigned long n, unsigned long maxBytes);

#ifdef __cplusplus
}
#endif

#endif
