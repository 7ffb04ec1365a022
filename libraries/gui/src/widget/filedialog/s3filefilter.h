#pragma once

// One filter of a file dialog: the name the user sees and its patterns,
// separated by blanks or semicolons ("*.txt *.log").
#include <core/s3string.h>

#include <QList>

class s3FileFilter
{
public:
    s3FileFilter(const s3String& name, const s3String& pattern) : m_name(name), m_pattern(pattern) {}
    s3String name() const { return m_name; }
    s3String pattern() const { return m_pattern; }

private:
    s3String m_name;
    s3String m_pattern;
};

using s3FileFilterList = QList<s3FileFilter>;

// Every file: the dictionary's name of it and the pattern "*.*".
s3FileFilter s3AllFilesFilter();
