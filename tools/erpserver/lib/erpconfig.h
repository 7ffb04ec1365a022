#pragma once

#include "erpfields.h"

#include <QHash>
#include <QStringList>

// What the stand-in server says about itself, from "server.ini" of its folder:
//   [handshake]  applicationId (8 characters), erpId (15), version (30)
//   [daemon]     loginNotice (text on success), refusedMessage (dictionary
//                number shown for a refused login; 0 for none)
//   [communicationInit] offered: the client-to-server services on offer
//   [answer.login] answer fields of both login forms (anwendungInit, _v4)
//   [answer.<service>] answer fields of any other client request
//   [web]        folder: the folder of the web pages served over HTTP
//                (relative to this file); none: no web pages
//   [steps.<service>] or [steps.<service>.<context>]: steps in scenario form
//                (keys in order) that the server plays inside that request
//                before it answers; <context> is the request's "context" with
//                "::" written as "-" (getUserFile's user-file actions)
//   [userFiles]  folder: where the server keeps each user's files (relative to
//                this file; a folder per user); userfile1, userfile2: the file a
//                user starts with ("first|second", {languageDir} as in steps)
class erpConfig
{
public:
    QString applicationId = QStringLiteral("VYXAPP01");
    QString erpId = QStringLiteral("VYX-ERP-CLIENT1");
    QString version = QStringLiteral("2.36.0------=----------------2");
    QString loginNotice;
    int refusedMessage = 0;
    QStringList offeredServices;
    // Answer values by service name; the login values are filed under both forms.
    QHash<QString, erpFieldValues> answers;
    // Scenario text by "service" or "service.context".
    QHash<QString, QString> steps;
    // The folder of the configuration file; steps name their files relative to it.
    QString folder;
    // The absolute folder of the web pages; empty: none served.
    QString webFolder;
    // The absolute folder of the users' own files; empty: the server keeps none.
    QString userFilesFolder;
    // The file a user starts with, by user-file identifier.
    QHash<QString, QString> userFileDefaults;

    bool load(const QString& iniFile, QString* error);
};
