#pragma once

#include <core/s3string.h>

#include <QByteArray>

// Where a layout comes from and its decoded text: a file of the client directory
// or the temporary folder, a ":/" resource, or layout text given as it is.
class s3LayoutSource
{
public:
    enum Origin { Text,
                  Resource,
                  File };
    // What bytes without byte-order mark and not valid UTF-8 are taken as.
    enum Fallback { Latin1,
                    ServerCharset };

    s3LayoutSource() = default;

    static s3LayoutSource fromText(const s3String& text);
    // Reads a ":/" resource or a file. Resources (and the test layouts) fall back
    // to Latin-1; files written by the server fall back to its character set.
    static s3LayoutSource load(const s3String& name);
    static s3LayoutSource load(const s3String& name, Fallback fallback);
    // The dialog factory's rule: a source that contains a line feed is layout text.
    static s3LayoutSource fromName(const s3String& source);

    // A byte-order mark decides; else valid UTF-8 is UTF-8; else the fallback.
    static QString decode(const QByteArray& bytes, Fallback fallback);

    Origin origin() const { return m_origin; }
    const s3String& name() const { return m_name; }
    const s3String& text() const { return m_text; }
    bool fileError() const { return m_fileError; }
    const s3String& errorText() const { return m_errorText; }

private:
    Origin m_origin = Text;
    s3String m_name;
    s3String m_text;
    bool m_fileError = false;
    s3String m_errorText;
};

// The client's own layouts in its resources (":/layouts/..."): registered at
// start-up (and on first use by anything earlier), unregistered by the clean-up.
void s3InitClientLayoutResources();
void s3CleanupClientLayoutResources();
