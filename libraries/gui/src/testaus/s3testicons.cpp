/*
 * Builds icon test screens as layout text and opens them as real windows. A test function gathers
 * its names or files where it needs them, lets a builder write the whole screen, then hands the
 * text to a shared helper that creates the window and its controller. The builders open no window
 * themselves; they nest blocks by hand, so each block opened needs its end statement in the right
 * place. The timed tests trace their duration only while a test flag is set, and one of them
 * changes a global flag while its window is built.
 */
#include "testaus/s3testicons.h"

#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "layout/s3dialogfactory.h"
#include "layout/s3layouttextwriter.h"
#include "widget/image/s3bitmappane.h"

#include <core/s3imagenames.h>
#include <core/s3pixmap.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void writeButtonPane(s3LayoutText& text)
{
    // One button is asked for, so just the first slot counts; -1 fills the rest of the four.
    const int ids[4] = {ID_OK, -1, -1, -1};
    text.addButtonPane(1, ids, ID_OK, Qt::AlignHCenter, true, QColor());
}

// Closes nested blocks from the inside out. The builders finish with a count of 3: container pane,
// central pane and dialog.
void writeEnds(s3LayoutText& text, int count)
{
    for (int i = 0; i < count; ++i)
        s3LayoutTextWriter::writeEnd(text);
}

s3EventModel* showIconWindow(const s3LayoutText& text)
{
    // The factory needs its window flags before createDialogOrEnd() builds the frame.
    s3DialogFactory factory(text, s3DialogFactory::EndModelOnFailure, nullptr);
    factory.setWindowFlags(Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    s3EventModel* model = new simpleEventModel;
    if (s3DocWindow* frame = factory.createDialogOrEnd(model)) {
        frame->setExitOnEscape(true);
        frame->centerOver(nullptr);
        frame->show();
    }
    return model;
}

void traceTime(const s3String& text)
{
    if (glob::testFlags()->contains(203))
        s3TestausProxy::instance()->write(text, true);
}

} // namespace

// The pixmap is stored in the text under the name, then a label repeats that name. Both indents
// are worked out from the pixmap itself, so they follow the icon's size.
void s3WriteStandardIconEntry(s3LayoutText& text, const s3String& name)
{
    const s3Pixmap pixmap = s3BitmapPane::iconForImageName(name);
    text.addImage(name, pixmap);
    text.add(QStringLiteral("STATIC"))
        .addKeywordNumber(QStringLiteral("HINDENT"), s3LayoutText::imageHIndent(pixmap))
        .addKeywordNumber(QStringLiteral("VINDENT"), s3LayoutText::imageVIndent(pixmap))
        .addQuoted(QStringLiteral("NAME"), name)
        .addQuoted(QStringLiteral("TEXT"), name)
        .endStatement();
    text.addNewLine();
}

// A row without an image still writes an IMAGE statement, made invisible: the grid has two
// columns, and without it the label would slide into the image column. The control's name is the
// label plus "_image", so "save" gives "save_image".
bool s3WriteIconEntry(s3LayoutText& text, const s3String& image, const s3String& label)
{
    text.add(image.isEmpty() ? QStringLiteral("IMAGE INVISIBLE VINDENT 2") : QStringLiteral("IMAGE VINDENT 2"))
        .addQuoted(QStringLiteral("NAME"), label + QStringLiteral("_image"))
        .addQuoted(QStringLiteral("TEXT"), image)
        .addKeywordNumbers(QStringLiteral("DIM"), 1, 1)
        .add(QStringLiteral(" HINDENT NONE TRANSPARENTCOLOR CENTER"))
        .addKeywordNumber(QStringLiteral("VINDENT"), 2)
        .endStatement();
    text.add(QStringLiteral("STATIC VINDENT 2")).addQuoted(QStringLiteral("TEXT"), label).endStatement();
    text.addNewLine();
    return true;
}

s3LayoutText s3StandardIconsLayoutText()
{
    s3LayoutText text;
    text.beginDialog(QStringLiteral("IconBox"), QStringLiteral("Standard-Icons"), QStringLiteral("GRID_LAYOUT 1"));
    s3LayoutTextWriter::writeCentralPane(text);
    text.beginPane(0, QStringLiteral("paneContainerAll"), 2, QStringLiteral("FILL_BOTH"), false).endStatement();
    for (const char* name : {"IDI_ERROR", "IDI_WARNING", "IDI_INFORMATION", "IDI_QUESTION", "IDI_VOZU"})
        s3WriteStandardIconEntry(text, s3String(QString::fromLatin1(name)));
    text.addNewLine();
    text.add(QStringLiteral("GRIDSPACE VINDENT 15")).endStatement(true);
    writeButtonPane(text);
    writeEnds(text, 3);
    return text;
}

s3LayoutText s3VozuIconsLayoutText(const QList<QFileInfo>& files, bool showAliasNames)
{
    s3LayoutText text;
    text.beginDialog(QStringLiteral("IconBox"), QStringLiteral("vozu-Icons"),
                     QStringLiteral("GRID_LAYOUT 1 NOMARGINS"));
    s3LayoutTextWriter::writeCentralPane(text);
    text.beginPane(0, QStringLiteral("paneContainerAll"), 1, QStringLiteral("FILL_BOTH"), false)
        .add(QStringLiteral(" NORIGHTMARGIN"))
        .endStatement();
    // Integer division plus one: 60 files at 25 rows give 60 / 25 + 1 = 3 columns, filled with 25,
    // 25 and 10. An exact 50 also gives 3, and the last stays empty. An empty list without aliases
    // still gives 1, which the message below needs.
    int count = files.size();
    int rowsPerColumn = 25;
    if (showAliasNames) {
        count += s3ImageAliasCount();
        rowsPerColumn = 30;
    }
    // The column count counts every file and alias, also those left out below.
    text.addKeywordNumber(QStringLiteral("PANE ID 0 GRID_LAYOUT"), count / rowsPerColumn + 1)
        .add(QStringLiteral(" FILL_BOTH HINDENT NONE HSCROLL VSCROLL COLOR 255 255 255"))
        .endStatement();
    if (files.isEmpty()) {
        text.add(QStringLiteral("STATIC VINDENT 3"))
            .addQuoted(QStringLiteral("NAME"), QStringLiteral("errMsg"))
            .addQuoted(QStringLiteral("TEXT"), QStringLiteral("no icons found"))
            .endStatement();
    } else {
        int row = 0;
        text.add(QStringLiteral("PANE ID 0 GRID_LAYOUT 2 VALIGN TOP HINDENT SMALL VINDENT 3")).endStatement();
        for (const QFileInfo& file : files) {
            // Loaded only to find out whether the file is a readable image; the layout text gets
            // the path, not this pixmap. A file that fails takes no row.
            s3Pixmap pixmap;
            if (!pixmap.load(file.absoluteFilePath()))
                continue;
            // The file name up to its first dot is both the label and the key for the alias
            // lookup.
            QStringList names{file.baseName()};
            if (showAliasNames)
                names += s3ImageAliasKeys(s3String(file.baseName()));
            for (int i = 0; i < names.size(); ++i) {
                // Tested before a row is written, so a column opens only when there is something
                // to put in it: 25 rows stay in one pane, the 26th closes it and starts the next.
                // The test runs for each name, so an icon's aliases may continue in the next
                // column.
                if (row >= rowsPerColumn) {
                    row = 0;
                    s3LayoutTextWriter::writeEnd(text);
                    text.add(QStringLiteral("PANE ID 0 GRID_LAYOUT 2 VALIGN TOP HINDENT MEDIUM VINDENT 3"))
                        .endStatement();
                }
                if (i == 0)
                    s3WriteIconEntry(text, s3String(file.absoluteFilePath()), s3String(names.at(0)));
                else
                    s3WriteIconEntry(text, s3String(), s3String(QStringLiteral(" - ") + names.at(i)));
                ++row;
            }
        }
        s3LayoutTextWriter::writeEnd(text);
    }
    // Ends the scrolling pane before the button pane is written, so OK stays outside the scrolled
    // area.
    s3LayoutTextWriter::writeEnd(text);
    writeButtonPane(text);
    writeEnds(text, 3);
    return text;
}

QStringList s3ToolBarIconNames(const s3String& descriptionFile)
{
    QStringList names;
    QFile file(descriptionFile);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return names;
    // A missing "webfonticons" yields an empty array, and an entry without a name yields an empty
    // string that fails the prefix test, so odd input shortens the list instead of stopping the
    // read.
    for (const QJsonValue& icon : document.object().value(QStringLiteral("webfonticons")).toArray()) {
        const QString name = icon.toObject().value(QStringLiteral("name")).toString();
        if (name.startsWith(QLatin1String("toolbar:"), Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

// Writes 100 buttons in ten toolbars of ten and starts over in the names when they run out: with
// 30 names, button index 30 shows the first one again. Of more than 100 names only the first 100
// appear.
s3LayoutText s3ToolBarIconsLayoutText(const QStringList& names)
{
    s3LayoutText text;
    text.beginDialog(QStringLiteral("Toolbar-Test"), QStringLiteral("Toolbar-Test"),
                     QStringLiteral("GRID_LAYOUT 1 NOMARGINS NOVERTSPACING"));
    text.add(QStringLiteral("MENU")).addQuoted(QStringLiteral("NAME"), QStringLiteral("TOP")).endStatement();
    text.add(QStringLiteral("ITEM")).addQuoted(QStringLiteral("NAME"), QStringLiteral("dummy")).endStatement();
    s3LayoutTextWriter::writeEnd(text);
    // An empty list has to skip the loop, since i % names.size() would divide by zero; the window
    // then has no toolbars.
    if (!names.isEmpty()) {
        for (int i = 0; i < 100; ++i) {
            // Every tenth button opens a toolbar and, except at i = 0, first closes the one
            // before. The last toolbar is closed after the loop.
            if (i % 10 == 0) {
                if (i != 0)
                    s3LayoutTextWriter::writeEnd(text);
                text.add(QStringLiteral("TOOLBAR"))
                    .add(QStringLiteral(" LARGEBUTTONS NOBORDER FILL_HORIZONTAL HINDENT NONE"))
                    .endStatement();
            }
            const QString& name = names.at(i % names.size());
            // mid(8) cuts the eight characters of "toolbar:", which s3ToolBarIconNames() has
            // checked for, so "toolbar:print" is labelled "print". The resource keeps the full
            // name.
            text.add(QStringLiteral("TOOLBUTTON"))
                .addQuoted(QStringLiteral("RESOURCE"), name)
                .addQuoted(QStringLiteral("NAME"), QStringLiteral("dummy"))
                .addQuoted(QStringLiteral("TEXT"), name.mid(8))
                .endStatement();
        }
        s3LayoutTextWriter::writeEnd(text);
    }
    s3LayoutTextWriter::writeCentralPane(text);
    text.beginPane(0, QStringLiteral("paneContainerAll"), 1, QStringLiteral("FILL_BOTH"), false)
        .add(QStringLiteral(" NOMARGINS NOAUTOSCROLL"))
        .endStatement();
    writeButtonPane(text);
    writeEnds(text, 3);
    return text;
}

s3EventModel* test_standardIcons()
{
    return showIconWindow(s3StandardIconsLayoutText());
}

s3EventModel* test_vozuIcons(bool showAliasNames)
{
    const QList<QFileInfo> files =
        QDir(s3IconDirectory()).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    // The folder has been listed by now, so the time covers writing the text and building the
    // window.
    s3StopWatch watch;
    watch.start();
    const s3LayoutText text = s3VozuIconsLayoutText(files, showAliasNames);
    // The outer pane scrolls whatever the flag that turns pane scroll bars off says.
    const bool noScrollBars = glob::testFlags()->contains(391);
    if (noScrollBars)
        glob::testFlags()->remove(391);
    s3EventModel* model = showIconWindow(text);
    // Put back only if it was set before, so the user's own flag setting survives the test.
    if (noScrollBars)
        glob::testFlags()->insert(391);
    traceTime(s3Literal("test_vozuIcons") + s3Literal("(showAliasNames=%1) t = %2")
                                                .arg(showAliasNames ? QStringLiteral("true") : QStringLiteral("false"))
                                                .arg(watch.elapsed()));
    return model;
}

s3EventModel* test_toolBarIcons()
{
    // Started before the description file is read, so this time includes reading and parsing it.
    s3StopWatch watch;
    watch.start();
    const QStringList names = s3ToolBarIconNames(s3Literal(":webfont/webfont/vozu-UI-icon-font.json"));
    s3EventModel* model = showIconWindow(s3ToolBarIconsLayoutText(names));
    traceTime(s3Literal("test_toolBarIcons") + s3Literal("() t = %1").arg(watch.elapsed()));
    return model;
}
