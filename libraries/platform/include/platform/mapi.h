/*
 * Describes one mail for a mail program's send function: a message record points to its
 * originator, to an array of recipients and to an array of files, with a count beside each array.
 * Each record has a wide form and a narrow one with the same fields in the same order, and each
 * form has its own function pointer type. The caller fills the records, passes the message's
 * address and compares the returned ULONG with the result codes.
 */
#pragma once

#include <platform/windef.h>

// Simple MAPI: the records and entry points a program hands one mail with to
// the user's mail program. Records are allocated by size, never by a fixed
// byte count: their size differs between 32- and 64-bit builds.
using LHANDLE = ULONG_PTR;
using FLAGS = ULONG;

// Field order and types are a binary interface: a field added or moved here shifts what the called
// library reads, in an array for every later record too.
struct MapiRecipDescW
{
    ULONG ulReserved;
    // One of MAPI_ORIG, MAPI_TO, MAPI_CC or MAPI_BCC.
    ULONG ulRecipClass;
    LPWSTR lpszName;
    LPWSTR lpszAddress;
    ULONG ulEIDSize;
    LPVOID lpEntryID;
};

struct MapiFileDescW
{
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    LPWSTR lpszPathName;
    LPWSTR lpszFileName;
    LPVOID lpFileType;
};

struct MapiMessageW
{
    ULONG ulReserved;
    LPWSTR lpszSubject;
    LPWSTR lpszNoteText;
    LPWSTR lpszMessageType;
    LPWSTR lpszDateReceived;
    LPWSTR lpszConversationID;
    FLAGS flFlags;
    MapiRecipDescW* lpOriginator;
    // Counts records, not bytes; lpOriginator is a separate pointer outside this count.
    ULONG nRecipCount;
    MapiRecipDescW* lpRecips;
    ULONG nFileCount;
    MapiFileDescW* lpFiles;
};

struct MapiRecipDesc
{
    ULONG ulReserved;
    ULONG ulRecipClass;
    LPSTR lpszName;
    LPSTR lpszAddress;
    ULONG ulEIDSize;
    LPVOID lpEntryID;
};

struct MapiFileDesc
{
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    LPSTR lpszPathName;
    LPSTR lpszFileName;
    LPVOID lpFileType;
};

struct MapiMessage
{
    ULONG ulReserved;
    LPSTR lpszSubject;
    LPSTR lpszNoteText;
    LPSTR lpszMessageType;
    LPSTR lpszDateReceived;
    LPSTR lpszConversationID;
    FLAGS flFlags;
    MapiRecipDesc* lpOriginator;
    ULONG nRecipCount;
    MapiRecipDesc* lpRecips;
    ULONG nFileCount;
    MapiFileDesc* lpFiles;
};

using LPMAPISENDMAILW = ULONG (*)(LHANDLE session, ULONG_PTR uiParam, MapiMessageW* message, FLAGS flags,
                                  ULONG reserved);
using LPMAPISENDMAIL = ULONG (*)(LHANDLE session, ULONG_PTR uiParam, MapiMessage* message, FLAGS flags,
                                 ULONG reserved);

// Single bits, joined with OR: MAPI_LOGON_UI | MAPI_DIALOG gives 0x9. MAPI_RECEIPT_REQUESTED
// belongs in the message's flFlags, the others in the call's flags.
constexpr FLAGS MAPI_LOGON_UI = 0x1;
constexpr FLAGS MAPI_RECEIPT_REQUESTED = 0x2;
constexpr FLAGS MAPI_DIALOG = 0x8;
constexpr FLAGS MAPI_FORCE_UNICODE = 0x40000;
constexpr ULONG MAPI_ORIG = 0;
constexpr ULONG MAPI_TO = 1;
constexpr ULONG MAPI_CC = 2;
constexpr ULONG MAPI_BCC = 3;
// Results share numbers and type with the recipient classes (1 is both MAPI_TO and
// MAPI_USER_ABORT), so the compiler cannot catch a mix-up.
constexpr ULONG SUCCESS_SUCCESS = 0;
constexpr ULONG MAPI_USER_ABORT = 1;
constexpr ULONG MAPI_E_FAILURE = 2;
constexpr ULONG MAPI_E_INSUFFICIENT_MEMORY = 5;
constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
constexpr ULONG MAPI_E_ATTACHMENT_OPEN_FAILURE = 12;
constexpr ULONG MAPI_E_BAD_RECIPTYPE = 15;
constexpr ULONG MAPI_E_INVALID_MESSAGE = 17;
constexpr ULONG MAPI_E_INVALID_RECIPS = 25;
constexpr ULONG MAPI_CODEPAGE_UTF8 = 65001;
