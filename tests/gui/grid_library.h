#pragma once

#include "buildpaths.h"
#include <platform/windef.h>

#include <QString>

// The grid control's library, loaded for a test as the client loads it at
// its start, and let go again.
class GridLibrary
{
public:
    GridLibrary()
    {
        SetDllDirectoryW(buildPath(WINVYX_PROGRAM_DIR).toStdWString().c_str());
        m_module = LoadLibraryW(L"pvdtblu.dll");
    }
    ~GridLibrary()
    {
        if (m_module)
            FreeLibrary(m_module);
        SetDllDirectoryW(nullptr);
    }
    GridLibrary(const GridLibrary&) = delete;
    GridLibrary& operator=(const GridLibrary&) = delete;
    bool loaded() const { return m_module != nullptr; }

private:
    HMODULE m_module = nullptr;
};
