// The link book: the player's address book of network partners and servers, TKLINKS.LBK in the
// working folder.
//
// The file is a 64-byte header (version 0x00010001, magic "kBkL", the offset 64 of the first
// entry, the total and the count of each of the five kinds, 40 reserved bytes) followed by the
// 160-byte entries, grouped by kind in ascending order. Within kinds 0 (lobby servers), 1 (the
// direct link's partners) and 2 (DirectPlay entries) the entries are sorted by name without
// regard to case, a new entry going after equal names; a new entry of kind 3 or 4 goes first in
// its group. Entries are addressed by kind and index within the kind. Two default entries are
// always present (kind 0 "Guest", user GUEST, password "plovrest"; kind 2, named by text 511),
// and may be neither edited nor deleted. Every change is written to the file at once; a failed
// write is returned to the caller and the book in memory keeps the change.
//
// A file is taken only when its header is sound: the magic, an entry offset of at least 64,
// kind counts that add up to the total, a file long enough for all the entries, and every entry
// of the kind its group says. Anything else is replaced by a new book of the defaults.
//
// A kind-0 user name fills its 8 bytes without a terminator when it is 8 characters long:
// read it with LbkEntryUser, never as a C string.
#pragma once

#include "core/types.h"

inline constexpr u32 kLbkEntrySize = 160;
inline constexpr u32 kLbkHeaderSize = 64;
inline constexpr u32 kLbkVersion = 0x00010001;
inline constexpr u16 kLbkKinds = 5;
inline constexpr u16 kLbkAllKinds = 5;  // LbkCount's kind for the total

// Entry flags.
inline constexpr u32 kLbkNoDelete = 2;
inline constexpr u32 kLbkNoEdit = 4;
inline constexpr u32 kLbkFlag16 = 16;

// Edit modes of the link-book panels.
inline constexpr u16 kLbkModeSelect = 0;
inline constexpr u16 kLbkModeEdit = 1;
inline constexpr u16 kLbkModeDelete = 2;

// One entry, as the file holds it (little-endian, 160 bytes).
struct LinkBookEntry {
  u32 kind = 0;
  u32 flags = 0;
  char name[32] = {};  // NUL-terminated, the sort key
  // Bytes 40 to 159. Kind 0: the user name (8 bytes, NUL-terminated when shorter) and the
  // password from byte 48 (NUL-terminated). Kind 1: the partner's host text (64 bytes) from byte
  // 40, its IPv4 address (network order) at byte 104, its port at byte 110.
  u8 data[120] = {};
};

void LbkEncodeEntry(const LinkBookEntry& entry, u8* bytes160);
void LbkDecodeEntry(const u8* bytes160, LinkBookEntry* entry);

// Kind 0: the user name (at most 8 characters, always terminated in `out`), the password (at
// most 63 characters), and setters that store them the same way.
void LbkEntryUser(const LinkBookEntry& entry, char (&out)[9]);
void LbkEntryPassword(const LinkBookEntry& entry, char (&out)[64]);
void LbkSetEntryUser(LinkBookEntry* entry, const char* user);
void LbkSetEntryPassword(LinkBookEntry* entry, const char* password);
// Kind 1: the host text (at most 63 characters), the IPv4 address (network order) and port.
void LbkEntryHost(const LinkBookEntry& entry, char (&out)[64]);
u32 LbkEntryAddress(const LinkBookEntry& entry);
u16 LbkEntryPort(const LinkBookEntry& entry);
void LbkSetEntryPartner(LinkBookEntry* entry, const char* host, u32 address, u16 port);

// Loads the book (nothing when one is loaded); a missing, short or unsound file gives a new book
// of the defaults; the default entry of kinds 0 and 2 is added when its kind has none. 0, or
// the memory error when the entries cannot be held (no book then).
ErrorCode LbkLoad();
// A new book holding only the defaults; a memory error is fatal.
void LbkMakeDefaults();
void LbkFree();
// Writes the book (header and entries): 0, or the file layer's error.
ErrorCode LbkSave();

// The count of a kind (0 to 4), the total for kind 5; 0 without a book.
u16 LbkCount(u16 kind);
// 0 with the entry, 1 when index is not below LbkCount(kind) (nothing copied).
u16 LbkGetEntry(u16 kind, u16 index, LinkBookEntry* out);
// Inserts at the sorted place, `*index` its index within its kind, and saves: 0, or the memory
// or save error (after a save error the entry stays in memory).
ErrorCode LbkAddEntry(const LinkBookEntry& entry, u16* index);
// 1 when index is not below the count of the new entry's kind; else the entry index of that
// kind is replaced and the book saved (the save's result).
ErrorCode LbkReplaceEntry(u16 index, const LinkBookEntry& entry);
// 0; 1 when there is no such entry; 3 when shrinking or saving fails. The last entry's removal
// frees the block and writes a file of the header only.
ErrorCode LbkDeleteEntry(u16 kind, u16 index);

// 1 when the entry may be deleted (flag 2 clear), else 0 (also for no such entry).
u16 LbkIsUserEntry(u16 kind, u16 index);
// 1 when the entry may be edited (flag 4 clear), else 0.
u16 LbkIsEditable(u16 kind, u16 index);
// 1 when flag 16 is set.
u16 LbkHasFlag16(u16 kind, u16 index);

u16 LbkGetEditMode();
void LbkSetEditMode(u16 mode);

// The first visible row of a list of `count` rows showing `visible` at a time runs from 0 to
// count - visible: the slider's step count (at least 1). `order` (count entries) gets the row
// indexes 0 .. count-1, or count-1 .. 0 when `descending`.
u16 LbkListSteps(u16 count, u16 visible);
void LbkFillRowOrder(u16* order, u16 count, bool descending);
