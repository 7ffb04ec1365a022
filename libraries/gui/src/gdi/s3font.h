#pragma once

// A QFont that also holds a Win32 font handle for native windows. Only what
// the native window layer needs is here so far.
#include <platform/windef.h>

#include <QFont>

class s3Font : public QFont
{
public:
    s3Font() = default;
    s3Font(const QFont& font) : QFont(font) {}
    s3Font(const s3Font& other) : QFont(other) {}
    s3Font& operator=(const s3Font& other);
    ~s3Font();

    // The font handle, made on first use from the font's values; owned by the
    // object (copies make their own).
    HFONT hfont() const;

private:
    mutable HFONT m_hfont = nullptr;
};
