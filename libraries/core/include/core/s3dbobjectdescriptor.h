#pragma once

#include <core/s3string.h>

// The client's reference to one object of the ERP database: an optional
// descriptor "(...)" and a display text of number, second word and rest. The
// joined form "descriptor U+0018 text" is what the object history stores.
class s3DbObjectDescriptor
{
public:
    s3DbObjectDescriptor() = default;
    explicit s3DbObjectDescriptor(const s3String& joined);
    s3DbObjectDescriptor(const s3String& text, const s3String& descriptor);

    s3String joined() const;

    const s3String& text() const { return m_text; }
    const s3String& descriptor() const { return m_descriptor; }
    const s3String& number() const { return m_number; }
    const s3String& word() const { return m_word; }
    const s3String& rest() const { return m_rest; }

    bool hasText() const { return !m_text.isEmpty(); }
    bool hasDescriptor() const { return !m_descriptor.isEmpty(); }
    bool hasNumber() const { return !m_number.isEmpty(); }
    bool hasWord() const { return !m_word.isEmpty(); }
    bool hasRest() const { return !m_rest.isEmpty(); }
    bool hasBracedNumber() const { return hasNumber() && isBracedNumber(m_number); }
    bool isEmpty() const { return m_descriptor.isEmpty() && m_text.isEmpty(); }

    // The text that identifies the object.
    s3String key() const;

    bool operator==(const s3DbObjectDescriptor& other) const;
    bool operator!=(const s3DbObjectDescriptor& other) const { return !(*this == other); }

    static bool isDescriptor(const s3String& text);
    static bool isObjectNumber(const s3String& text);
    static bool isBracedNumber(const s3String& text);

    // The separator of the joined form (CAN).
    static constexpr ushort separator = 0x18;

private:
    void parseText();

    s3String m_text;
    s3String m_descriptor;
    s3String m_number;
    s3String m_word;
    s3String m_rest;
};
