#pragma once

// Selects a reference's font handle into a device context for one scope and
// puts the previous object back at its end; does nothing without a handle.
#include <platform/windef.h>

#include <QtGlobal>

class s3RefFont;

class s3SelectFontHelper
{
public:
    s3SelectFontHelper(HDC dc, const s3RefFont* ref);
    virtual ~s3SelectFontHelper();
    Q_DISABLE_COPY(s3SelectFontHelper)

private:
    HDC m_dc = nullptr;
    HGDIOBJ m_previousObject = nullptr;
};
