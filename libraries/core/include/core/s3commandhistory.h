#pragma once

#include <core/s3mruhash.h>
#include <core/s3string.h>
#include <core/s3userconfig.h>

#include <QPair>

using s3CommandEntry = QPair<s3String, s3String>; // command, its text

// The commands the user ran, newest first, each once, up to "maxCmdHistory";
// one group per language in the user's file.
class s3CommandHistory : public s3UserConfig, public s3Singleton<s3CommandHistory>
{
public:
    s3CommandHistory();

    void prepend(const s3String& command, const s3String& text, bool init);
    QList<s3CommandEntry> entries() const;
    // The last command run (not a count).
    const s3CommandEntry& size() const { return m_last; }
    // Never more than maxEntries, whatever the option says.
    void setMaxSize(int maxSize) { m_entries.setMaxSize(qMin(maxSize, int(maxEntries))); }
    enum { maxEntries = 1000 };
    void clear();
    static s3String groupName();

    void save(s3Settings& file) override;
    void load(s3Settings& file) override;
    void setChanged(bool changed) override { m_changed = changed; }
    bool isChanged() const override { return m_changed; }

private:
    s3MruHash<s3String, s3String> m_entries;
    s3CommandEntry m_last;
    bool m_changed = false;
};
