// Settings files and the singly linked list routines.
//
// The Ini functions read and write single keys of private-profile files (the network link
// settings GOLFLNK.INI, the CDROMPoll key of the set-up file). A bare file name is taken in
// the current folder, a name with a drive ("X:\...") as it stands. Values are read into
// buffers of kIniValueSize characters; a key is absent when reading it with the default
// "NULL_ENTRY" gives back that text (in any case), so a key whose value is literally
// "NULL_ENTRY" counts as absent too.
//
// Results are flags, not ErrorCodes, and the two directions differ: IniGetString answers 1
// when the key is present; IniGetLong, IniGetDouble and the writers answer 0 on success.
//
// The list routines link nodes whose first member is an LstNode; callers cast between their
// node and its link (the node must be standard-layout with the link first).
#pragma once

#include "core/types.h"

inline constexpr u32 kIniValueSize = 64;
// Path buffers must hold a Linux path, not only the 260 characters of a DOS one.
inline constexpr u32 kIniPathSize = 4096;
inline constexpr const char* kIniNullEntry = "NULL_ENTRY";

// `out` gets the name unchanged when its second character is ":", else the current folder,
// "\" and the name. A name too long for kIniPathSize leaves `out` empty.
void IniMakePath(char (&out)[kIniPathSize], const char* fileName);

// 1 when the file exists (searching the CD-ROM drives as the file layer does), else 0.
u16 IniFileExists(const char* fileName);
// 1 when the file has the section (compared without regard to case), else 0.
u16 IniSectionExists(const char* fileName, const char* section);
// 1 when the key is present, else 0.
u16 IniKeyExists(const char* fileName, const char* section, const char* key);

// 1 with the value in `out` when the key is present; 0 when absent, `out` then holds
// "NULL_ENTRY". Values longer than 63 characters are cut.
u16 IniGetString(const char* fileName, const char* section, const char* key,
                 char (&out)[kIniValueSize]);
// 0 on success, 1 when the file cannot be written.
u16 IniWriteString(const char* fileName, const char* section, const char* key, const char* value);

// 0 with the number when the key is present and begins with a "%ld" number ("12ab" is 12);
// 1 when it is absent or not a number, `out` then unchanged.
u16 IniGetLong(const char* fileName, const char* section, const char* key, i32* out);
u16 IniWriteLong(const char* fileName, const char* section, const char* key, i32 value);
// The same for "%lf".
u16 IniGetDouble(const char* fileName, const char* section, const char* key, f64* out);
u16 IniWriteDouble(const char* fileName, const char* section, const char* key, f64 value);

struct LstNode {
  LstNode* next;  // null at the end of the list
};
// Answers 0 when `newNode` belongs before `node`.
using LstCompare = i32 (*)(const LstNode* node, const LstNode* newNode, void* context);

// The node becomes the first of the list.
void LstPushFront(LstNode** head, LstNode* node);
// Inserts the node before the first node for which compare (that node, the new node, context)
// answers 0, or at the end when none does.
void LstInsertOrdered(LstNode** head, LstNode* node, LstCompare compare, void* context);
// Unlinks the node; a node that is not in the list leaves the list unchanged.
void LstRemove(LstNode** head, LstNode* node);
