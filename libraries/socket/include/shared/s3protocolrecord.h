#pragma once

// The one description of a protocol record, and everything derived from it.
//
// A record is described once as a field list, an X-macro whose entries are
//     F(codec, type, name, Name, secrecy)
//   codec    the value packer's name for the wire form: int, bool, string, dbKey,
//            int_array, string_array, ID_array, DOD, ... (vpk_put_<codec> packs it)
//   type     the C++ type of the member
//   name     the field name on the wire trace and of the getter; Name for the setter
//   secrecy  plain, or secret: a password or token, traced only as set or not ("T"/"F")
// S3_PROTOCOL_RECORD turns the list into a plain value type with defaults, a value
// constructor, getters, setters, clear and equality, and into the pack, unpack and
// trace functions of the record pattern. Service requests and answers use the same
// field lists through S3_PACK_FIELDS, S3_UNPACK_FIELDS and S3_TRACE_FIELDS.

#include <socket/so_vpk.h>

#include <QHash>
#include <QVector>

#include <algorithm>
#include <type_traits>
#include <utility>

// Lets go of every text, byte array and array a value shares with another
// holder, down through its records and arrays: what is left is its own alone,
// and a thread it is handed to (through a lock) may read into it again in place
// (`vpk_size_array`, `vpk_read`) without touching what others still hold.
template <class T>
struct s3IsQVector : std::false_type
{
};
template <class T>
struct s3IsQVector<QVector<T>> : std::true_type
{
};
template <class T, class = void>
struct s3HasDropShared : std::false_type
{
};
template <class T>
struct s3HasDropShared<T, std::void_t<decltype(std::declval<T&>().dropShared())>> : std::true_type
{
};
template <class T>
void vpk_drop_shared(T& value)
{
    if constexpr (std::is_base_of<QString, T>::value || std::is_same<T, QByteArray>::value) {
        if (!value.isDetached())
            value = T();
    } else if constexpr (s3IsQVector<T>::value) {
        if (!value.isDetached())
            value = T();
        else
            for (auto& element : value)
                vpk_drop_shared(element);
    } else if constexpr (s3HasDropShared<T>::value) {
        value.dropShared();
    }
}

// Getters give small values by value and the rest as constant references.
template <class T>
using s3FieldArg = std::conditional_t<std::is_scalar<T>::value, T, const T&>;

// Fewest wire bytes a value can take without header: bounds counts from the wire.
template <class T, class = void>
struct s3WireMinSize
{
    static constexpr int value = 1; // int, bool, string length, array count
};
template <class T>
struct s3WireMinSize<T, std::void_t<decltype(T::minWireSize)>>
{
    static constexpr int value = T::minWireSize;
};

// Ends the value constructor's argument list generated from a field list.
struct s3RecordArgsEnd
{
};

#define S3_RF_MEMBER(codec, type, name, Name, secrecy) type m_##name{};
#define S3_RF_PARAM(codec, type, name, Name, secrecy) s3FieldArg<type> name,
#define S3_RF_ASSIGN(codec, type, name, Name, secrecy) m_##name = name;
#define S3_RF_ACCESS(codec, type, name, Name, secrecy) \
    s3FieldArg<type> name() const { return m_##name; } \
    auto& set##Name(s3FieldArg<type> value)            \
    {                                                  \
        m_##name = value;                              \
        return *this;                                  \
    }
#define S3_RF_EQUAL(codec, type, name, Name, secrecy) &&m_##name == other.m_##name
#define S3_RF_COUNT(codec, type, name, Name, secrecy) +1
#define S3_RF_NAMELEN(codec, type, name, Name, secrecy) , int(sizeof(#name)) - 1
#define S3_RF_MINSIZE(codec, type, name, Name, secrecy) +s3WireMinSize<type>::value
#define S3_RF_DROPSHARED(codec, type, name, Name, secrecy) vpk_drop_shared(m_##name);

// Packing, unpacking and tracing of a field list over an object `obj`: shared by
// records (without headers) and service stubs (with headers).
#define S3_RF_PUT(codec, type, name, Name, secrecy) vpk_put_##codec(b_, obj_.m_##name, withHeader_);
#define S3_RF_GET(codec, type, name, Name, secrecy) &&vpk_get_##codec(b_, &obj_.m_##name, withHeader_)
#define S3_RF_TRACE_plain(codec, name, value, width) vpk_trace_##codec(value, s3String(#name), width);
#define S3_RF_TRACE_secret(codec, name, value, width) vpk_trace_secret(value, s3String(#name), width);
#define S3_RF_TRACE(codec, type, name, Name, secrecy) \
    S3_RF_TRACE_##secrecy(codec, name, obj_.m_##name, width_)

#define S3_PACK_FIELDS(FIELDS, b, obj, withHeader) \
    do {                                           \
        vpk_cursor* b_ = (b);                      \
        const auto& obj_ = (obj);                  \
        const bool withHeader_ = (withHeader);     \
        (void)obj_;                                \
        FIELDS(S3_RF_PUT)                          \
    } while (false)
#define S3_UNPACK_FIELDS(FIELDS, b, obj, withHeader) \
    [&] {                                            \
        vpk_cursor* b_ = (b);                        \
        auto& obj_ = (obj);                          \
        const bool withHeader_ = (withHeader);       \
        (void)obj_;                                  \
        (void)withHeader_;                           \
        return vpk_ok(b_) FIELDS(S3_RF_GET);         \
    }()
#define S3_TRACE_FIELDS(FIELDS, obj, width) \
    do {                                    \
        const auto& obj_ = (obj);           \
        const int width_ = (width);         \
        (void)obj_;                         \
        FIELDS(S3_RF_TRACE)                 \
    } while (false)

// Width of the name column of a field list: its longest field name.
#define S3_FIELDS_WIDTH(FIELDS) std::max({0 FIELDS(S3_RF_NAMELEN)})

// The fields of a service request or answer as a plain struct with public members
// (m_ + field name), packed with their headers through S3_PACK_FIELDS and the rest.
#define S3_PROTOCOL_FIELDS(T, FIELDS)                             \
    struct T                                                      \
    {                                                             \
        FIELDS(S3_RF_MEMBER)                                      \
        static constexpr int nameWidth = S3_FIELDS_WIDTH(FIELDS); \
    };

// The value type of a field list. WIRE is the wire name without the field count
// ("SSP" for SSP7); the tag text ("SSP.7") follows from the list.
#define S3_PROTOCOL_RECORD(T, WIRE, FIELDS)                                                     \
    class T                                                                                     \
    {                                                                                           \
    public:                                                                                     \
        T() = default;                                                                          \
        T(FIELDS(S3_RF_PARAM) s3RecordArgsEnd = {}){FIELDS(S3_RF_ASSIGN)} FIELDS(S3_RF_ACCESS)  \
            T& clear()                                                                          \
        {                                                                                       \
            *this = T();                                                                        \
            return *this;                                                                       \
        }                                                                                       \
        bool operator==(const T& other) const { return true FIELDS(S3_RF_EQUAL); }              \
        bool operator!=(const T& other) const { return !(*this == other); }                     \
                                                                                                \
        static constexpr const char* wireName = WIRE;                                           \
        static constexpr int fieldCount = 0 FIELDS(S3_RF_COUNT);                                \
        static constexpr int nameWidth = S3_FIELDS_WIDTH(FIELDS);                               \
        static constexpr int minWireSize = 0 FIELDS(S3_RF_MINSIZE);                             \
        static const s3String& tagText()                                                        \
        {                                                                                       \
            static const s3String text =                                                        \
                s3Literal("%1.%2").arg(QString::fromLatin1(WIRE), QString::number(fieldCount)); \
            return text;                                                                        \
        }                                                                                       \
        void packFields(vpk_cursor* b) const { S3_PACK_FIELDS(FIELDS, b, *this, false); }       \
        bool unpackFields(vpk_cursor* b) { return S3_UNPACK_FIELDS(FIELDS, b, *this, false); }  \
        void traceFields() const { S3_TRACE_FIELDS(FIELDS, *this, nameWidth); }                 \
        void dropShared() { FIELDS(S3_RF_DROPSHARED) }                                          \
                                                                                                \
    private:                                                                                    \
        FIELDS(S3_RF_MEMBER)                                                                    \
    };                                                                                          \
    inline void vpk_put_##T(vpk_cursor* b, const T& r, bool withHeader)                         \
    {                                                                                           \
        vpk_put_record(b, r, withHeader);                                                       \
    }                                                                                           \
    inline bool vpk_get_##T(vpk_cursor* b, T* r, bool withHeader)                               \
    {                                                                                           \
        return vpk_get_record(b, r, withHeader);                                                \
    }                                                                                           \
    inline void vpk_trace_##T(const T& r, const s3String& name, int width)                      \
    {                                                                                           \
        vpk_trace_record(r, name, width);                                                       \
    }

// The array functions of a record type, with the element tag of its arrays.
#define S3_PROTOCOL_RECORD_ARRAY(T, ELEMENT_TAG)                                            \
    inline void vpk_put_##T##_array(vpk_cursor* b, const QVector<T>& v, bool withHeader)    \
    {                                                                                       \
        vpk_put_record_array(b, v, withHeader, ELEMENT_TAG);                                \
    }                                                                                       \
    inline bool vpk_get_##T##_array(vpk_cursor* b, QVector<T>* v, bool withHeader)          \
    {                                                                                       \
        return vpk_get_record_array(b, v, withHeader, ELEMENT_TAG);                         \
    }                                                                                       \
    inline void vpk_trace_##T##_array(const QVector<T>& v, const s3String& name, int width) \
    {                                                                                       \
        vpk_trace_record_array(v, name, width);                                             \
    }

template <class T>
void vpk_put_record(vpk_cursor* b, const T& r, bool withHeader)
{
    if (withHeader) {
        vpk_put_typeinfo(b, VPK_TYPE_RECORD);
        vpk_put_typeName(b, T::tagText());
    }
    r.packFields(b);
}

template <class T>
bool vpk_get_record(vpk_cursor* b, T* r, bool withHeader)
{
    if (withHeader && !(vpk_get_typeinfo(b, VPK_TYPE_RECORD) && vpk_get_typeName(b, T::tagText())))
        return false;
    return r->unpackFields(b);
}

template <class T>
void vpk_trace_record(const T& r, const s3String& name, int width)
{
    vpk_trace_label(name, width);
    vpk_trace_braces(true, true);
    r.traceFields();
    vpk_trace_braces(false, true);
}

template <class T>
void vpk_put_record_array(vpk_cursor* b, const QVector<T>& v, bool withHeader, const char* elementTag)
{
    if (withHeader) {
        vpk_put_typeinfo(b, VPK_TYPE_RECORD);
        vpk_put_typeName(b, s3Literal(elementTag));
    }
    vpk_put_int(b, v.size(), false);
    for (const T& e : v)
        e.packFields(b);
}

template <class T>
bool vpk_get_record_array(vpk_cursor* b, QVector<T>* v, bool withHeader, const char* elementTag)
{
    if (withHeader &&
        !(vpk_get_typeinfo(b, VPK_TYPE_RECORD) && vpk_get_typeName(b, s3Literal(elementTag))))
        return false;
    int count = 0;
    if (!vpk_get_int(b, &count, false) || !vpk_check_count(b, count, T::minWireSize, elementTag) ||
        !vpk_charge(b, qint64(sizeof(T)) * count, elementTag))
        return false;
    vpk_size_array(v, count);
    T* e = v->data();
    for (int i = 0; i < count; ++i)
        if (!e[i].unpackFields(b))
            return false;
    return true;
}

template <class T>
void vpk_trace_record_array(const QVector<T>& v, const s3String& name, int width)
{
    if (!vpk_trace_arrays())
        return;
    vpk_trace_label(name, width);
    vpk_trace_braces(true, true);
    const int w = vpk_trace_indexWidth(v.size());
    for (int i = 0; i < v.size(); ++i)
        vpk_trace_record(v[i], vpk_trace_index(i + 1), w);
    vpk_trace_braces(false, true);
}
