/*
 * Collects the decisions of the web pages as functions that work from their arguments and constant
 * tables and change nothing outside themselves. They cover zoom, action numbers, the context menu,
 * downloads, the crash page, scroll bars, page information and the bearer token. Some depend on
 * each other: names offered by the context menu can be turned into action numbers by the name
 * table, the edit operations answer with numbers from that same table, and the crash page is
 * recognised again by a shared marker.
 */
#include "widget/browser/s3webpagerules.h"

#include "layout/s3layouttext.h"

#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <cmath>

int s3BoundedZoomPercent(int percent)
{
    return qBound(50, percent, 300);
}

// Rounds instead of cutting off, because a factor such as 1.15 is not exact in binary: times 100
// it comes out just below 115 and would otherwise become 114.
int s3ZoomPercentOf(double factor)
{
    return int(std::round(factor * 100.0));
}

// Names must match exactly, including case. The answer -1 tells the caller that the action does
// not set a font size.
int s3FontSizePercent(const s3String& actionName)
{
    static const QHash<QString, int> table{
        {QStringLiteral("AnsichtSchriftSehrKlein"), 50},
        {QStringLiteral("AnsichtSchriftKleiner"), 75},
        {QStringLiteral("AnsichtSchriftMittel"), 100},
        {QStringLiteral("AnsichtSchriftGroesser"), 150},
        {QStringLiteral("AnsichtSchriftSehrGross"), 200},
    };
    return table.value(actionName, -1);
}

// Unknown names give -1 and not 0, since 0 is the number of "Back". The numbers have gaps (23, 24
// and 29), so they must not be derived from a name's position in the table.
int s3WebActionByName(const s3String& name)
{
    static const QHash<QString, int> table{
        {QStringLiteral("Back"), 0},
        {QStringLiteral("Forward"), 1},
        {QStringLiteral("Stop"), 2},
        {QStringLiteral("Reload"), 3},
        {QStringLiteral("Cut"), 4},
        {QStringLiteral("Copy"), 5},
        {QStringLiteral("Paste"), 6},
        {QStringLiteral("Undo"), 7},
        {QStringLiteral("Redo"), 8},
        {QStringLiteral("SelectAll"), 9},
        {QStringLiteral("ReloadAndBypassCache"), 10},
        {QStringLiteral("PasteAndMatchStyle"), 11},
        {QStringLiteral("OpenLinkInThisWindow"), 12},
        {QStringLiteral("OpenLinkInNewWindow"), 13},
        {QStringLiteral("OpenLinkInNewTab"), 14},
        {QStringLiteral("CopyLinkToClipboard"), 15},
        {QStringLiteral("DownloadLinkToDisk"), 16},
        {QStringLiteral("CopyImageToClipboard"), 17},
        {QStringLiteral("CopyImageUrlToClipboard"), 18},
        {QStringLiteral("DownloadImageToDisk"), 19},
        {QStringLiteral("CopyMediaUrlToClipboard"), 20},
        {QStringLiteral("ToggleMediaControls"), 21},
        {QStringLiteral("ToggleMediaLoop"), 22},
        {QStringLiteral("DownloadMediaToDisk"), 25},
        {QStringLiteral("InspectElement"), 26},
        {QStringLiteral("ExitFullScreen"), 27},
        {QStringLiteral("RequestClose"), 28},
        {QStringLiteral("SavePage"), 30},
    };
    return table.value(name, -1);
}

// The results are numbers from the table in s3WebActionByName and must stay in step with it: code
// 1 gives 4 ("Cut"), code 5 gives 9 ("SelectAll"). Code 4 has no counterpart and gives -1 like any
// unknown code.
int s3WebActionOfEditOperation(int code)
{
    switch (code) {
    case 1: return 4;
    case 2: return 5;
    case 3: return 6;
    case 5: return 9;
    case 6: return 7;
    case 7: return 8;
    default: return -1;
    }
}

// Only the item named "URL2" is delayed, and a configured time of zero or less means no delay.
int s3BrowserLoadDelay(const s3String& serverItemName, int configuredMs)
{
    if (serverItemName != QLatin1String("URL2") || configuredMs < 1)
        return 0;
    return configuredMs;
}

// Builds the menu from what lies under the mouse, with "-" standing for a separator. An editable
// field without a selection gives EditPaste, EditSelectAll and "-"; selected text that cannot be
// edited gives EditCopy, EditSelectAll and "-".
QStringList s3WebContextMenuEntries(const s3WebContextData& data)
{
    QStringList entries;
    const QString separator = QStringLiteral("-");
    if (data.link)
        entries << QStringLiteral("OpenLinkInThisWindow") << QStringLiteral("OpenLinkInNewWindow")
                << QStringLiteral("DownloadLinkToDisk") << QStringLiteral("CopyLinkToClipboard") << separator;
    if (data.mediaType == 1)
        entries << QStringLiteral("CopyImageToClipboard") << QStringLiteral("CopyImageUrlToClipboard")
                << QStringLiteral("DownloadImageToDisk") << separator;
    if (data.mediaType == 2 || data.mediaType == 3)
        entries << QStringLiteral("CopyMediaUrlToClipboard");
    if (data.editable || data.selected) {
        if (data.editable && data.selected)
            entries << QStringLiteral("EditCut");
        if (data.selected)
            entries << QStringLiteral("EditCopy");
        if (data.editable)
            entries << QStringLiteral("EditPaste");
        entries << QStringLiteral("EditSelectAll");
    }
    // The page's own commands appear only when nothing more specific applied. This test has to
    // come before InspectElement is added, or enabling the developer tools would hide them.
    if (entries.isEmpty()) {
        entries << QStringLiteral("ViewPrev") << QStringLiteral("ViewNext") << QStringLiteral("ViewStop")
                << QStringLiteral("ViewRefresh") << separator << QStringLiteral("FileSaveAs") << QStringLiteral("FilePrint");
        if (data.printPreview)
            entries << QStringLiteral("FilePrintPreview");
        entries << QStringLiteral("FileProperties") << QStringLiteral("AnsichtQuelltext");
    }
    if (data.developerTools)
        entries << separator << QStringLiteral("InspectElement");
    entries << separator;
    return entries;
}

// Without a known total the value shown so far is kept. Otherwise 50 of 200 bytes give 25;
// multiplying first avoids an integer division that would yield 0 until the end, and the bounds
// hold the result at 100 if more arrives than was announced.
int s3DownloadPercent(qint64 received, qint64 total, int current)
{
    if (total <= 0)
        return current;
    return int(qBound<qint64>(0, received * 100 / total, 100));
}

bool s3DownloadHasEnded(int state)
{
    return state == 2 || state == 3 || state == 4;
}

// A saved page gets the ending .html in the same folder, so /tmp/page.mhtml becomes
// /tmp/page.html. baseName() stops at the first dot, which turns a.b.mhtml into a.html. Other
// downloads keep their path unchanged.
s3String s3DownloadProposedPath(const s3String& path, bool savesPage)
{
    if (!savesPage)
        return path;
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.baseName() + QStringLiteral(".html");
}

namespace {
// A font family name goes into a CSS string: only what a family name holds.
QString cssFamily(const QString& family)
{
    QString out;
    for (QChar c : family)
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            out += c;
    return out;
}
} // namespace

// s3CrashPageHtml does not insert this text, so the template has to contain it for
// s3IsCrashPageUrl to recognise the page. Its letters and hyphens stay unchanged under
// percent-encoding and can be found in an encoded address.
s3String s3CrashPageMarker()
{
    return s3Literal("vozu-browsercrash-html");
}

// Fills the placeholders of the template. The texts are escaped for HTML, while the font name is
// filtered by cssFamily because HTML escaping does not suit a CSS string. A picture that is not a
// base64 PNG data address leaves its placeholder empty.
s3String s3CrashPageHtml(const s3String& pageTemplate, const s3String& title, const s3String& font,
                         const s3String& image, const s3String& content1, const s3String& content2,
                         const s3String& reloadText)
{
    QString html = pageTemplate;
    html.replace(QLatin1String("%TITLE%"), title.toHtmlEscaped());
    html.replace(QLatin1String("%CONTENT_1%"), content1.toHtmlEscaped());
    html.replace(QLatin1String("%CONTENT_2%"), content2.toHtmlEscaped());
    html.replace(QLatin1String("%TEXT_RELOAD%"), reloadText.toHtmlEscaped());
    html.replace(QLatin1String("%FONT%"), cssFamily(font));
    // The picture is a data address of the client's own, but an attribute all the same.
    html.replace(QLatin1String("%IMAGE%"), image.startsWith(QLatin1String("data:image/png;base64,"))
                                               ? image.toHtmlEscaped()
                                               : QString());
    return html;
}

// Both conditions are needed: other pages may also be loaded from HTML data addresses, and an
// ordinary address could happen to contain the marker.
bool s3IsCrashPageUrl(const s3String& requestedUrl)
{
    return requestedUrl.startsWith(QLatin1String("data:text/html"), Qt::CaseInsensitive) &&
           requestedUrl.contains(s3CrashPageMarker());
}

// Works out ranges and places from the area left beside the bars. With contents of 790x900, a view
// of 800x600 and bars of 17, the height does not fit, so the width shrinks to 783; now 790 does
// not fit either and the height shrinks to 583. The maxima are 7 and 317, and the corner lies at
// (783, 583).
s3ScrollBarLayout s3PlaceScrollBars(const QSize& contentsSize, const QSize& viewSize, const QPoint& position,
                                    int verticalBarWidth, int horizontalBarHeight)
{
    s3ScrollBarLayout out;
    QSize area = viewSize;
    if (contentsSize.height() > area.height())
        area.setWidth(area.width() - verticalBarWidth);
    // Compares with the width already reduced by the vertical bar, so the height test has to come
    // first.
    if (contentsSize.width() > area.width())
        area.setHeight(area.height() - horizontalBarHeight);
    out.horizontalMaximum = contentsSize.width() - area.width();
    out.verticalMaximum = contentsSize.height() - area.height();
    out.horizontalPage = area.width();
    out.verticalPage = area.height();
    out.value = position;
    // A maximum of zero or less means that the contents fit in that direction, and the bar stays
    // hidden.
    out.horizontalShown = out.horizontalMaximum >= 1;
    out.verticalShown = out.verticalMaximum >= 1;
    out.cornerShown = out.horizontalShown && out.verticalShown;
    out.horizontal = QRect(0, area.height(), area.width(), horizontalBarHeight);
    out.vertical = QRect(area.width(), 0, verticalBarWidth, area.height());
    out.corner = QRect(area.width(), area.height(), verticalBarWidth, horizontalBarHeight);
    return out;
}

s3String s3ScrollBarStyleId()
{
    return s3Literal("vozugui-scrollbar-style");
}

// The script can run repeatedly on one page: it finds its style element by the id and replaces the
// text instead of adding another. A document without a head is left alone. The thickness is
// divided by the device pixel ratio, so 16 at a ratio of 2 becomes 8 CSS pixels.
s3String s3ScrollBarStyleScript(int thickness)
{
    return s3Literal("(function() {"
                     "var head = document.getElementsByTagName('head')[0];"
                     "if (!head) return;"
                     "var css = document.getElementById('%1');"
                     "if (!css) {"
                     "css = document.createElement('style');"
                     "css.setAttribute('type', 'text/css');"
                     "css.id = '%1';"
                     "head.appendChild(css);"
                     "}"
                     "var size = %2 / window.devicePixelRatio + 'px';"
                     "css.textContent = '   body::-webkit-scrollbar{width:'+size+';height:'+size+';}'"
                     " + '   body::-webkit-scrollbar *{background:transparent;}'"
                     " + '   body::-webkit-scrollbar-corner {background:transparent;}';"
                     "})()")
        .arg(s3ScrollBarStyleId(), QString::number(thickness));
}

s3String s3WebInfoValue(const QVariant& value)
{
    return value.isNull() ? s3String() : s3String(value.toString());
}

// Expects a map with "url" and a list "meta" of maps. Each row becomes one ITEM TEXT statement
// whose two columns are parted by a newline inside the quoted text. The URL row is written even
// when the address is empty.
s3String s3WebInfoRows(const QVariantMap& result)
{
    QString rows;
    const auto addRow = [&rows](const QString& first, const QString& second) {
        rows += QStringLiteral("ITEM TEXT ") + s3LayoutText::quoted(first + QLatin1Char('\n') + second) +
                QLatin1Char(';');
    };
    addRow(QStringLiteral("URL"), s3WebInfoValue(result.value(QStringLiteral("url"))));
    for (const QVariant& entry : result.value(QStringLiteral("meta")).toList()) {
        const QVariantMap meta = entry.toMap();
        QString name = s3WebInfoValue(meta.value(QStringLiteral("name")));
        // Entries without a name, such as those that stand for an HTTP header, are listed under
        // their "httpequiv" value; an entry lacking both, or its content, gets no row.
        if (name.isEmpty())
            name = s3WebInfoValue(meta.value(QStringLiteral("httpequiv")));
        const QString content = s3WebInfoValue(meta.value(QStringLiteral("content")));
        if (!name.isEmpty() && !content.isEmpty())
            addRow(name, content);
    }
    return rows;
}

s3String s3PermissionFeatureName(int feature)
{
    switch (feature) {
    case 1: return s3Literal("Location hardware or service");
    case 2: return s3Literal("Audio capture devices, such as microphones");
    case 3: return s3Literal("Video devices, such as cameras");
    case 4: return s3Literal("Both audio and video capture devices");
    case 5: return s3Literal("Mouse locking");
    default: return s3String();
    }
}

// The path must contain one of two words, in this exact case, and scheme, host and port must equal
// those of the configured server. A page elsewhere with "dashboard" in its path is thus refused.
bool s3RequestGetsBearerToken(const QUrl& request, const s3String& businessAppServerUrl)
{
    const QString path = request.path(QUrl::FullyDecoded);
    if (!path.contains(QLatin1String("dashboard")) && !path.contains(QLatin1String("erprest")))
        return false;
    const QUrl server(businessAppServerUrl, QUrl::TolerantMode);
    // An address written without a scheme parses with an empty host and gets no token.
    if (!server.isValid() || server.host().isEmpty())
        return false;
    return request.scheme().compare(server.scheme(), Qt::CaseInsensitive) == 0 &&
           request.host().compare(server.host(), Qt::CaseInsensitive) == 0 &&
           request.port(request.scheme() == QLatin1String("https") ? 443 : 80) ==
               server.port(server.scheme() == QLatin1String("https") ? 443 : 80);
}
