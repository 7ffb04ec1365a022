// Unpacks wire data as every value kind the client reads from a server: with and
// without header. Whatever unpacks must pack and unpack again to an equal value;
// whatever does not must leave a failed cursor, never a crash or a huge allocation;
// read again into the value the first read left, either does the same.
#include <shared/rpapplux_s_i.h>

#include <core/s3testflagset.h>

#include <cstdint>
#include <cstdlib>

namespace {
template <class T, class Get, class Put, class Trace>
void check(s3PacketBuffer& buffer, bool withHeader, Get get, Put put, Trace trace)
{
    vpk_cursor b;
    vpk_init(&b, &buffer);
    T value;
    if (!get(&b, &value, withHeader)) {
        if (vpk_ok(&b) || b.errorText.isEmpty())
            std::abort();
        // Read again into what the failed read left, as rows given back are: fails again.
        vpk_drop_shared(value);
        vpk_cursor a;
        vpk_init(&a, &buffer);
        if (get(&a, &value, withHeader) || vpk_ok(&a))
            std::abort();
        return;
    }
    trace(value, s3String("value"), 5);
    s3PacketBuffer again;
    again.resize(SIZE_PAKET_HEADER);
    vpk_cursor w;
    vpk_init(&w, &again);
    put(&w, value, withHeader);
    vpk_cursor r;
    vpk_init(&r, &again);
    T back;
    if (!get(&r, &back, withHeader) || !(back == value) || r.cur_adr != again.size())
        std::abort();
    // The same bytes read into a value that holds another, its shared storage
    // let go first: the same value as a new one.
    const T copy = back;
    vpk_drop_shared(back);
    vpk_cursor a;
    vpk_init(&a, &buffer);
    if (!get(&a, &back, withHeader) || !(back == value) || a.cur_adr != b.cur_adr || !(copy == value))
        std::abort();
}

bool getInt(vpk_cursor* b, int* v, bool h) { return vpk_get_int(b, v, h); }
bool getBool(vpk_cursor* b, bool* v, bool h) { return vpk_get_bool(b, v, h); }
bool getString(vpk_cursor* b, s3String* v, bool h) { return vpk_get_string(b, v, h); }
void putInt(vpk_cursor* b, const int& v, bool h) { vpk_put_int(b, v, h); }
void putBool(vpk_cursor* b, const bool& v, bool h) { vpk_put_bool(b, v, h); }
void putString(vpk_cursor* b, const s3String& v, bool h) { vpk_put_string(b, v, h); }
template <class T>
void noTrace(const T&, const s3String&, int)
{
}
} // namespace

#define CHECK(T, NAME) check<T>(buffer, withHeader, vpk_get_##NAME, vpk_put_##NAME, vpk_trace_##NAME)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        glob::testFlags()->insert(105);
        return true;
    }();
    (void)once;
    if (size < 1)
        return 0;
    const int kind = data[0] >> 1;
    const bool withHeader = data[0] & 1;
    s3PacketBuffer buffer;
    buffer.resize(SIZE_PAKET_HEADER);
    buffer.append(reinterpret_cast<const char*>(data + 1), int(size - 1));
    switch (kind % 32) {
    case 0: check<int>(buffer, withHeader, getInt, putInt, noTrace<int>); break;
    case 1: check<bool>(buffer, withHeader, getBool, putBool, noTrace<bool>); break;
    case 2: check<s3String>(buffer, withHeader, getString, putString, noTrace<s3String>); break;
    case 3: CHECK(QVector<int>, int_array); break;
    case 4: CHECK(QByteArray, byte_array); break;
    case 5: CHECK(QVector<s3String>, string_array); break;
    case 6: CHECK(QByteArray, dbKey); break;
    case 7: CHECK(QVector<QByteArray>, dbKey_array); break;
    case 8: CHECK(SSI, SSI); break;
    case 9: CHECK(SSC, SSC); break;
    case 10: CHECK(SSP7, SSP7); break;
    case 11: CHECK(SSM, SSM); break;
    case 12: CHECK(SSF, SSF); break;
    case 13: CHECK(SSP9, SSP9); break;
    case 14: CHECK(ID, ID); break;
    case 15: CHECK(ID_2, ID_2); break;
    case 16: CHECK(QVector<ID>, ID_array); break;
    case 17: CHECK(QVector<ID_2>, ID_2_array); break;
    case 18: CHECK(QVector<IRI>, IRI_array); break;
    case 19: CHECK(QVector<IIT>, IIT_array); break;
    case 20: CHECK(QVector<IRIT>, IRIT_array); break;
    case 21: CHECK(QVector<II>, II_array); break;
    case 22: CHECK(CP, CP); break;
    case 23: CHECK(MI, MI); break;
    case 24: CHECK(QVector<LBCI>, LBCI_array); break;
    case 25: CHECK(QVector<LBII>, LBII_array); break;
    case 26: CHECK(QVector<DSR>, DSR_array); break;
    case 27: CHECK(s3SoVariantHash, s3SoVariantHash); break;
    case 28: CHECK(DSR, DSR); break;
    case 29: CHECK(V, V); break;
    case 30: CHECK(MII, MII); break;
    default: CHECK(DOD, DOD); break;
    }
    return 0;
}
