#pragma once

// A frame's window kind from the layout: automatic (a zoom window, value -1),
// a value (the number of a sub-window), or neither (a normal window).
class s3AutoValue
{
public:
    s3AutoValue(bool isAuto, int value);

    bool isAuto() const { return m_auto; }
    int value() const { return m_value; }
    bool hasValue() const { return m_value != -1; }
    bool isUnset() const { return !m_auto && m_value == -1; }

private:
    bool m_auto;
    int m_value;
};
