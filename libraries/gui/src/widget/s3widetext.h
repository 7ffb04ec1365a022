#pragma once

// A text as native controls take it: wide characters ending in NUL, on the
// stack for the short texts of list rows and tree entries, so that filling a
// control with many rows allocates nothing per row for it.
#include <platform/windef.h>

#include <QString>
#include <QVarLengthArray>

class s3WideText
{
public:
    explicit s3WideText(const QString& text)
    {
        m_buffer.resize(text.size() + 1);
        const int n = text.toWCharArray(m_buffer.data());
        m_buffer[n] = 0;
        m_length = n;
    }
    LPWSTR data() { return m_buffer.data(); }
    int length() const { return m_length; }
    LPARAM lParam() { return reinterpret_cast<LPARAM>(m_buffer.data()); }

private:
    QVarLengthArray<wchar_t, 128> m_buffer;
    int m_length = 0;
};
