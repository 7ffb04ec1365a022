#pragma once

// Value packing: the one wire encoding of every value between client and server,
// and the value trace (test flags 104 and 105) with which stubs and records show
// what they pack.
//
// Writing cannot fail on wire data. Reading can: a malformed value, a wrong tag or
// a count the message cannot hold marks the cursor as failed with a clear error
// text, every later read on that cursor does nothing, and the caller ends that
// connection. Data from a server never ends the program.

#include <socket/s3packetbuffer.h>

#include <core/s3string.h>

#include <QByteArray>
#include <QVector>

enum { SIZE_PAKET_HEADER = 64, INT32_ASCII_LENGTH_MAX = 11 };

// Type tags written before a value that travels with its header.
enum vpk_type : unsigned char {
    VPK_TYPE_INT = 1,
    VPK_TYPE_CHAR = 2,
    VPK_TYPE_BOOL = 3,
    VPK_TYPE_STRING = 4,
    VPK_TYPE_RECORD = 6, // records and arrays
    VPK_TYPE_MAP = 7,
};

struct vpk_cursor
{
    s3PacketBuffer* ba = nullptr;
    int cur_adr = SIZE_PAKET_HEADER;
    // The first protocol error met while reading; reading stops there.
    bool failed = false;
    s3String errorText;
    // Bytes of memory the values read from this message may still take: every
    // element read is charged its memory cost, not its wire size.
    qint64 budget = 0;
};

// Starts at the values; the memory budget follows from the message's size.
void vpk_init(vpk_cursor* b, s3PacketBuffer* ba);
// What reading one message of `messageSize` bytes may allocate in all: a fixed
// base and 32 times its size, more than the densest real value needs (a string
// of one character).
qint64 vpk_budgetFor(int messageSize);
// Charges `bytes` of memory against the budget before they are allocated; a
// charge beyond it fails the cursor.
bool vpk_charge(vpk_cursor* b, qint64 bytes, const char* function);
// The memory cost of one string of `utf8Length` bytes read from the wire,
// beyond the object that holds it.
inline qint64 vpk_stringCost(int utf8Length) { return utf8Length > 0 ? 32 + 2 * qint64(utf8Length) : 0; }
inline bool vpk_ok(const vpk_cursor* b) { return !b->failed; }
// Bytes not yet read.
inline int vpk_remaining(const vpk_cursor* b) { return b->ba->size() - b->cur_adr; }
// Marks the cursor failed (the first error is kept) and returns false.
bool vpk_fail(vpk_cursor* b, const char* function, const char* condition,
              const s3String& keyValues = s3String());
// A count read from the wire must be 0 or more and its elements, each at least
// minBytes long, must fit in the rest of the message: checked before anything
// is sized to it.
bool vpk_check_count(vpk_cursor* b, int count, int minBytes, const char* function);

void vpk_write(vpk_cursor* b, const char* data, int len);
bool vpk_read(vpk_cursor* b, char* dest, int len);
bool vpk_read(vpk_cursor* b, s3String& dest, int len);

void vpk_put_typeinfo(vpk_cursor* b, unsigned char type);
bool vpk_get_typeinfo(vpk_cursor* b, unsigned char type);
void vpk_put_typeName(vpk_cursor* b, const s3String& name);
bool vpk_get_typeName(vpk_cursor* b, const s3String& typeNameExpected);

void vpk_put_int(vpk_cursor* b, int value, bool withHeader);
bool vpk_get_int(vpk_cursor* b, int* value, bool withHeader);
void vpk_put_char(vpk_cursor* b, char value, bool withHeader);
bool vpk_get_char(vpk_cursor* b, char* value, bool withHeader);
void vpk_put_bool(vpk_cursor* b, bool value, bool withHeader);
bool vpk_get_bool(vpk_cursor* b, bool* value, bool withHeader);
void vpk_put_string(vpk_cursor* b, const s3String& value, bool withHeader);
bool vpk_get_string(vpk_cursor* b, s3String* value, bool withHeader);

// Arrays of basic values: "I" (ints, 4 raw bytes each, least significant first),
// "B" (bytes), "S" (strings), "DK#" (a database key) and "DK" (database keys).
void vpk_put_int_array(vpk_cursor* b, const QVector<int>& value, bool withHeader);
bool vpk_get_int_array(vpk_cursor* b, QVector<int>* value, bool withHeader);
void vpk_put_byte_array(vpk_cursor* b, const QByteArray& value, bool withHeader);
bool vpk_get_byte_array(vpk_cursor* b, QByteArray* value, bool withHeader);
void vpk_put_string_array(vpk_cursor* b, const QVector<s3String>& value, bool withHeader);
bool vpk_get_string_array(vpk_cursor* b, QVector<s3String>* value, bool withHeader);
void vpk_put_dbKey(vpk_cursor* b, const QByteArray& value, bool withHeader);
bool vpk_get_dbKey(vpk_cursor* b, QByteArray* value, bool withHeader);
void vpk_put_dbKey_array(vpk_cursor* b, const QVector<QByteArray>& value, bool withHeader);
bool vpk_get_dbKey_array(vpk_cursor* b, QVector<QByteArray>* value, bool withHeader);

// Value trace. The state (indentation, line start, collector) is kept per thread,
// so the socket thread and the main thread never garble each other's service
// traces; the call counter is shared.
void vpk_trace_callNumber();
void vpk_trace_text(const s3String& text, bool newlineAfter, const s3String& fieldName, int width);
void vpk_trace_label(const s3String& fieldName, int width);
void vpk_trace_newline();
void vpk_trace_parens(bool open);
void vpk_trace_braces(bool open, bool newline);
void vpk_adjust(bool in);
s3String vpk_trace_index(int n);
void vpk_trace_int(int value, const s3String& fieldName, int width);
void vpk_trace_bool(bool value, const s3String& fieldName, int width);
void vpk_trace_string(const s3String& value, const s3String& fieldName, int width);
void vpk_trace_char(char c, const s3String& fieldName, int width);
void vpk_trace_write(const s3String& text, bool flush);
// A password, one-time password or token: only whether it is set, "T" or "F".
void vpk_trace_secret(const s3String& value, const s3String& fieldName, int width);
// Label width of the elements of an array of n elements.
int vpk_trace_indexWidth(int n);
// Whether arrays and maps are traced (flag 105).
bool vpk_trace_arrays();

void vpk_trace_int_array(const QVector<int>& value, const s3String& fieldName, int width);
void vpk_trace_byte_array(const QByteArray& value, const s3String& fieldName, int width);
void vpk_trace_string_array(const QVector<s3String>& value, const s3String& fieldName, int width);
void vpk_trace_dbKey(const QByteArray& value, const s3String& fieldName, int width);
void vpk_trace_dbKey_array(const QVector<QByteArray>& value, const s3String& fieldName, int width);

// Trace state of this thread, for tests: back to no indentation, line start, empty collector.
void vpk_trace_reset();
