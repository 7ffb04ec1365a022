/*
 * Setters and lookups for the command page settings, in which empty names and addresses mostly
 * leave the defaults standing.
 */
#include "model/login/s3commandsettings.h"

#include <core/s3assert.h>
#include <core/s3language.h>

void s3CommandSettings::setLayoutFile(const s3String& name, bool loadPages)
{
    if (!name.isEmpty())
        layoutFile = name;
    loadPageFiles = loadPages;
}

void s3CommandSettings::addUserPage(const s3String& name)
{
    // The list starts with one empty entry, so slot 0 exists unless someone clears the list.
    ASSERT(1111, !m_ucmFilename.isEmpty(), "! m_ucmFilename.isEmpty()");
    m_ucmFilename[0] = name;
}

s3String s3CommandSettings::getUserPage() const
{
    ASSERT(1111, !m_ucmFilename.isEmpty(), "! m_ucmFilename.isEmpty()");
    return m_ucmFilename.first();
}

void s3CommandSettings::addGroupPage(const s3String& name)
{
    if (!name.isEmpty())
        m_ucmFilename.append(name);
}

s3String s3CommandSettings::groupPageFile(int index) const
{
    // Index 0 is refused too, being the user's own page.
    if (index <= 0 || index >= m_ucmFilename.size() || m_ucmFilename.at(index).isEmpty())
        return s3String();
    // No slash is put between folder and name, so the language folder has to bring its own.
    return s3Literal("%1/%2%3.ucm").arg(ucmDir, s3CurrentLanguageDir(), m_ucmFilename.at(index));
}

void s3CommandSettings::setStartPageURL(const s3String& url)
{
    if (!url.isEmpty())
        startPageURL = url;
}
