#pragma once

// Which pages may run client commands through their links, and with what
// rights. A link is judged by the whole origin (scheme, host and port) of the
// document that started the navigation, a frame's own where a frame did (the
// web engine names it for the client's own link schemes):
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
// - every other page, a document of an opaque origin (a sandboxed frame) and
//   a link that navigates a sub-frame run nothing: the refusal goes to the trace;
// - a link that a server's redirect answer (30x) reaches runs nothing, whoever
//   started the navigation: the server that answered chose its text. Where
//   the client cannot tell a redirect from the page's own script, it refuses;
// - where the engine does not name that document (a link of the configured
//   command patterns, or of a scheme it could not register), the shown page's
//   address stands in for it, but a frame of another origin may have started
//   the navigation: no local program.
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

// How a link was followed: from a page (whether it navigates the main
// frame), or by the client's own load.
struct s3LinkSource
{
    // The origin of the document that started the navigation, as the engine
    // named it (empty for an opaque one), when pageStarted; else the address
    // of the page shown, in which a frame of another origin may have started
    // it (also for a local file: the engine names no file).
    QUrl page;
    bool pageStarted = false;
    bool mainFrame = true;
    bool clientLoad = false;
    // Reached while the main frame's navigation to a web address was under
    // way and had not loaded: a server's redirect, or not to be told from one.
    bool redirected = false;
};

// The source of a link whose navigation the engine handed over with the
// origin of the document that started it (empty or "null" for an opaque
// one); the shown page's address stands in for a local file's.
s3LinkSource s3StartedLinkSource(const QUrl& initiator, const QUrl& shownPage, bool mainFrame);

// The schemes of the client's own links ("vyx", "vyxhelp", "vozuurl"): the
// web engine registers them, so that it names the document that started each.
const QStringList& s3ClientLinkSchemes();

// False when the link may run nothing; else the origin its command runs under.
bool s3LinkCommandOrigin(const s3PageOriginRules& rules, const s3LinkSource& source, s3CommandOrigin& origin);
// The link's source as the trace names it: the origin, "(an opaque origin)",
// "(a sub-frame)" or "(a server's redirect)".
s3String s3LinkSourceText(const s3LinkSource& source);
// "scheme://host:port" of an http or https address, the host in ASCII and
// the port always written; any other address without query and fragment.
s3String s3OriginText(const QUrl& url);
