#pragma once

// Which pages may run client commands through their links, and with what
// rights. A link is judged by the page that holds it:
// - a page of the ERP server's host or of the business application server's
//   host runs every command, local programs ("%") included;
// - a page of an origin named in the main ini file (group "WWW", key
//   "commandOrigins", "scheme://host[:port]" separated by commas) or a file
//   of the client directory runs commands and help links, but no local program;
// - an address the client loads itself (the server's callBrowser, a layout's
//   URL, a typed address) counts as the server's: no local program;
// - every other page, and a link in a sub-frame (whose page is unknown), runs
//   nothing: the refusal goes to the trace.
#include "commands/s3commandmanager.h"

#include <core/s3string.h>

#include <QStringList>
#include <QUrl>

struct s3PageOriginRules
{
    s3String erpServerHost;
    s3String businessAppServerUrl;
    QStringList namedOrigins;
    s3String clientDir;
};

// The rules of the running session and the main ini file.
s3PageOriginRules s3SessionPageOriginRules();

// How a link was followed: from a page (its address and whether in the main
// frame), or by the client's own load.
struct s3LinkSource
{
    QUrl page;
    bool mainFrame = true;
    bool clientLoad = false;
};

// False when the link may run nothing; else the origin its command runs under.
bool s3LinkCommandOrigin(const s3PageOriginRules& rules, const s3LinkSource& source, s3CommandOrigin& origin);
// "scheme://host:port" of an address, the port always written.
s3String s3OriginText(const QUrl& url);
