#pragma once

// The decisions of the embedded browser that need no browser engine: zoom
// bounds, the tables of web actions and text sizes, the entries of the page's
// context menu, the placement of the overlaid scroll bars, the state of a
// download, the crash page and the rows of the page information. The web view
// library carries them out; tests check them as plain functions.
#include <core/s3string.h>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVariantMap>

class QUrl;

// Zoom in percent, bounded to 50 ... 300.
int s3BoundedZoomPercent(int percent);
// A zoom factor in percent, rounded half away from zero (1.256 gives 126).
int s3ZoomPercentOf(double factor);
// The percent of a text-size action ("AnsichtSchriftKleiner" 75 ...); -1 for
// a name that is not in the table (names compared exactly).
int s3FontSizePercent(const s3String& actionName);

// The web action of a name ("Back" 0 ... "SavePage" 30, the engine's own
// numbers); -1 for a name without action (compared exactly, with case).
int s3WebActionByName(const s3String& name);
// The web action of an edit operation of the widget interface (1 cut, 2 copy,
// 3 paste, 5 select all, 6 undo, 7 redo); -1 for any other code.
int s3WebActionOfEditOperation(int code);

// The delay before a browser pane loads on being shown or painted: only the
// pane of the server item "URL2" waits, by the configured milliseconds; a
// configured value below 1 means none.
int s3BrowserLoadDelay(const s3String& serverItemName, int configuredMs);

// What the page reports under the mouse when its context menu is asked for.
struct s3WebContextData
{
    bool link = false;
    // 0 none, 1 image, 2 video, 3 audio, as the engine numbers them.
    int mediaType = 0;
    bool editable = false;
    bool selected = false;
    // Whether the developer tools can be opened, and print preview is offered.
    bool developerTools = false;
    bool printPreview = false;
};
// The browser's own entries of the context menu in order, "-" a separator.
QStringList s3WebContextMenuEntries(const s3WebContextData& data);

// The progress bar's value for received of total bytes, rounded down; the
// current value when the total is unknown (0 or less).
int s3DownloadPercent(qint64 received, qint64 total, int current);
// Download states as the engine numbers them: 0 requested, 1 in progress,
// 2 completed, 3 cancelled, 4 interrupted. A closed dialog may let go of a
// download only once it has ended; a running one belongs to the profile.
bool s3DownloadHasEnded(int state);
// The file a download proposes: its own path; for a saved page the path's
// folder, its base name up to the first dot, and ".html".
s3String s3DownloadProposedPath(const s3String& path, bool savesPage);

// The crash page: the template with its place-holders filled, every value
// written as HTML text so that nothing from the crashed page's address can
// add markup.
s3String s3CrashPageHtml(const s3String& pageTemplate, const s3String& title, const s3String& font,
                         const s3String& image, const s3String& content1, const s3String& content2,
                         const s3String& reloadText);
// The marker by which a loaded crash page is recognised.
s3String s3CrashPageMarker();
bool s3IsCrashPageUrl(const s3String& requestedUrl);

// Where the overlaid scroll bars go over a view of viewSize showing contents
// of contentsSize scrolled to position: a vertical bar when the contents are
// higher, then a horizontal one when they are wider than what is left.
struct s3ScrollBarLayout
{
    bool horizontalShown = false;
    bool verticalShown = false;
    bool cornerShown = false;
    QRect horizontal;
    QRect vertical;
    QRect corner;
    int horizontalMaximum = 0;
    int verticalMaximum = 0;
    int horizontalPage = 0;
    int verticalPage = 0;
    QPoint value;
};
s3ScrollBarLayout s3PlaceScrollBars(const QSize& contentsSize, const QSize& viewSize, const QPoint& position,
                                    int verticalBarWidth, int horizontalBarHeight);
// The page script that gives the page's own scroll bars the thickness of the
// overlaid ones and a transparent look. It keeps one style element of its own
// and replaces its rules when it runs again, so running it adds no element.
s3String s3ScrollBarStyleScript(int thickness);
// The id of that style element.
s3String s3ScrollBarStyleId();

// The list rows of the page information from the page script's result:
// "URL" and the address, then one row per meta element with a name (or
// http-equiv) and a content. Each row is a list-box item statement whose
// text holds the two columns separated by a line feed; page values are
// written as layout strings, so they stay text.
s3String s3WebInfoRows(const QVariantMap& result);
// The text of a page value of the information dialog ("" for null).
s3String s3WebInfoValue(const QVariant& value);

// The name shown for a permission the page asks for (1 location ... 5 mouse
// lock); empty for any other feature.
s3String s3PermissionFeatureName(int feature);

// Whether a request of a page gets the session's bearer token: only requests
// whose decoded path holds "dashboard" or "erprest" (with case) and that go
// to the business application server's own scheme, host and port.
bool s3RequestGetsBearerToken(const QUrl& request, const s3String& businessAppServerUrl);
