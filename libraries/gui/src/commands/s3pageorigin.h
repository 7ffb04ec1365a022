#pragma once

// Which pages may run client commands through their links, and with what
// rights. A link is judged by the whole origin (scheme, host and port) of the
// page that holds it:
// - a page of an origin the servers name for their pages (the start page and
//   the business application server the login answer names, the HTML
//   editor's address) runs every command, local programs ("%") included, but
//   only over https, or over plain http on a loopback address (tests, the
//   demo); over plain http elsewhere it runs commands but no local program;
// - a page of an origin named in the main ini file (group "WWW", key
//   "commandOrigins", "scheme://host[:port]" separated by commas) or a file
//   of the client directory runs commands and help links, but no local program;
// - an address the client loads itself (the server's callBrowser, a layout's
//   URL, a typed address) counts as the server's: no local program;
// - every other page, and a link in a sub-frame (whose page is unknown), runs
//   nothing: the refusal goes to the trace.
// Origins compare as a browser compares them: scheme and host without regard
// to case, the host in its ASCII (punycode) form, a missing port as the
// scheme's default, user name and password not at all; a host with a
// trailing dot is another host.
#include "commands/s3commandmanager.h"

#include <core/s3string.h>

#include <QStringList>
#include <QUrl>

struct s3PageOriginRules
{
    // Addresses the servers name for their pages; only their origins count.
    QStringList serverPages;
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
// "scheme://host:port" of an http or https address, the host in ASCII and
// the port always written; any other address without query and fragment.
s3String s3OriginText(const QUrl& url);
