#pragma once

// What the login hands to the command overview: the user's rights on command
// pages, which pages to show and the start page. A plain value record.
#include <core/s3string.h>

#include <QStringList>

class s3CommandSettings
{
public:
    bool loadPageFiles = true;
    bool darfExpertenModus = true;
    bool darfFileInsertKommandos = false;
    bool darfFileSaveKommandos = false;
    bool darfEditArbeitsgruppenKommandos = false;
    bool zeigeStandardKommandos = true;
    bool zeigeProzesseKommandos = true;
    bool zeigeBenutzerKommandos = true;
    s3String layoutFile = s3Literal("commandoverview.lay");
    s3String layoutDir = s3Literal("w32lay");
    s3String ucmDir = s3Literal("ucm");
    // Entry 0 is the user's own page; entries 1..n the work-group pages.
    QStringList m_ucmFilename{QString()};
    bool showStartPage = false;
    s3String startPageURL;

    // The name only when not empty; the flag always.
    void setLayoutFile(const s3String& name, bool loadPages);
    void addUserPage(const s3String& name);
    s3String getUserPage() const;
    void addGroupPage(const s3String& name);
    int groupPageCount() const { return m_ucmFilename.size() - 1; }
    // "<ucmDir>/<language folder><name>.ucm"; empty for an index out of range or an empty entry.
    s3String groupPageFile(int index) const;
    void setStartPageURL(const s3String& url);
};
