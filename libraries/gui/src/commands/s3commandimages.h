#pragma once

// The images of commands in the command trees: rules the administrator writes
// into the settings files ("P<priority 1-9> <word>&&<word>" = image). The
// first rule, by priority, whose words all match a command gives its image.
#include <core/s3string.h>

#include <QStringList>
#include <QVector>

struct s3CommandImageRule
{
    int priority = 0;
    // Case-folded, never empty.
    QStringList words;
    // The image value as the settings give it ("icon:...", "commandoverview/...").
    s3String image;
};

class s3CommandImageRules
{
public:
    // "vozugui.cfg" then the main ini file, with the user's own group.
    void load(const s3String& userSettingsName);
    // One key; a key that is no rule is ignored with a trace. True when a word
    // held a message marker ("Xmsg(n)").
    bool add(const s3String& key, const s3String& image, bool currentLanguage);
    // Highest priority first.
    void sort();
    // Empty when no rule applies.
    s3String imageFor(const s3String& command) const;
    const QVector<s3CommandImageRule>& rules() const { return m_rules; }

private:
    QVector<s3CommandImageRule> m_rules;
};
