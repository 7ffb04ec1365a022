#pragma once

#include <core/s3string.h>

// A version of up to four parts with the dotted text it came from or was built
// for. An absent third or fourth part (-1) compares equal to any value, so the
// ordering is no strict weak order: never use it as a key of a sorted container.
class s3Version
{
public:
    explicit s3Version(int major = 0, int minor = 0, int third = -1, int fourth = -1);
    explicit s3Version(const s3String& text);

    int majorPart() const { return m_major; }
    int minorPart() const { return m_minor; }
    int thirdPart() const { return m_third; }
    int fourthPart() const { return m_fourth; }
    const s3String& text() const { return m_text; }

    bool operator<(const s3Version& other) const;
    bool operator>=(const s3Version& other) const { return !(*this < other); }
    bool operator>(const s3Version& other) const { return other < *this; }
    bool operator<=(const s3Version& other) const { return !(*this > other); }
    bool operator==(const s3Version& other) const { return !(*this < other) && !(other < *this); }
    bool operator!=(const s3Version& other) const { return !(*this == other); }

    // The product's release form, for example 2017r4n16p03.
    static s3Version fromVozuERPVersion(const s3String& text);
    static s3Version fromVozuERPVersion(const char* latin1);
    s3String toVozuERPVersion() const;

private:
    int m_major = 0;
    int m_minor = 0;
    int m_third = -1;
    int m_fourth = -1;
    s3String m_text;
};
