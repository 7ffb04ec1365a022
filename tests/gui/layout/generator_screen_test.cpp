// A server-style screen built from its layout in both looks: every part where
// a clerk expects it, and its picture for review.
#include "generator_support.h"
#include "frame_support.h"

#include "widget/statusline/s3statusline.h"
#include "widget/statusline/s3statuslinewin.h"

#include "../../support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>

namespace {

// Builds a complete customer screen, shows it and checks the place of its parts, from the fields
// at the top to the status line at the bottom. The layout text goes through buildLayout() with the
// fixture's model; the test then fills the combo box, shows the window and lets its events run
// before it measures. rectIn() brings widgets with different parents into one coordinate system so
// that their rectangles can be compared. Where the two looks use different widget classes, the
// test branches on the widget it gets.
const char* const kScreen =
    "FRAME NAME \"kunde\" TEXT \"Kunde bearbeiten\" GRID_LAYOUT 1;\n"
    "MENU NAME \"TOP\";\n"
    "  MENU TEXT \"&Datei\" NAME \"Datei\";\n"
    "    ITEM TEXT \"&Speichern\" SHORTCUT \"CTRL+S\" NAME \"FileSave\";\n"
    "    HBREAK;\n"
    "    ITEM TEXT \"&Beenden\" SHORTCUT \"CTRL+W\" NAME \"FileCancelClose\";\n"
    "  END\n"
    "  MENU TEXT \"&Bearbeiten\" NAME \"Bearbeiten\";\n"
    "    ITEM TEXT \"&Kopieren\" SHORTCUT \"CTRL+C\" NAME \"EditCopy\";\n"
    "    ITEM TEXT \"&Suchen\" SHORTCUT \"CTRL+F\" NAME \"EditFind\";\n"
    "  END\n"
    "  MENU TEXT \"&Hilfe\" NAME \"Hilfe\";\n"
    "    ITEM TEXT \"&Info\" NAME \"HelpAbout\";\n"
    "  END\n"
    "END\n"
    "TOOLBAR FILL_HORIZONTAL HINDENT NONE;\n"
    "  TOOLBUTTON RESOURCE \"toolbar:filesave\" NAME \"FileSave\" TEXT \"Speichern\";\n"
    "  TOOLBUTTONSEP;\n"
    "  TOOLBUTTON RESOURCE \"toolbar:copy\" NAME \"EditCopy\" TEXT \"Kopieren\";\n"
    "  TOOLBUTTON RESOURCE \"toolbar:search\" NAME \"EditFind\" TEXT \"Suchen\";\n"
    "  TOOLLOGO;\n"
    "END\n"
    "PANE NAME \"paneCentralWidget\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL;\n"
    "  PANE NAME \"kopf\" GRID_LAYOUT 4 FILL_HORIZONTAL VINDENT 6;\n"
    "    STATIC TEXT \"Kunde:\"; EDIT NAME \"kdnr\" DIM 10 1 TEXT \"4711\";\n"
    "    STATIC TEXT \"Name:\" HINDENT 20; EDIT NAME \"name\" DIM 30 1 FILL_HORIZONTAL TEXT \"Meier & Co. KG\";\n"
    "    NEWLINE;\n"
    "    STATIC TEXT \"Gruppe:\" VINDENT 4; COMBOBOX NAME \"gruppe\" DIM 12 5 VINDENT 4;\n"
    "    GRIDSPACE; CHECKBOX NAME \"aktiv\" TEXT \"Kunde ist aktiv\" SELECTED VINDENT 4;\n"
    "  END\n"
    "  NOTEBOOK NAME \"seiten\" FILL_BOTH VINDENT 8 HINDENT 8;\n"
    "    PAGE NAME \"adresse\" TEXT \"Adresse\" GRID_LAYOUT 2 SELECTED;\n"
    "      STATIC TEXT \"Strasse:\" VINDENT 6; EDIT NAME \"strasse\" DIM 30 1 FILL_HORIZONTAL VINDENT 6 TEXT \"Bahnhofstrasse 12\";\n"
    "      NEWLINE;\n"
    "      STATIC TEXT \"PLZ / Ort:\" VINDENT 4; EDIT NAME \"ort\" DIM 30 1 FILL_HORIZONTAL VINDENT 4 TEXT \"8001 Zuerich\";\n"
    "      NEWLINE;\n"
    "      GRIDSPACE; CHECKBOX NAME \"postfach\" TEXT \"Postfach verwenden\" VINDENT 4;\n"
    "    END\n"
    "    PAGE NAME \"bank\" TEXT \"Bankverbindung\" GRID_LAYOUT 2;\n"
    "      STATIC TEXT \"IBAN:\" VINDENT 6; EDIT NAME \"iban\" DIM 34 1 VINDENT 6;\n"
    "    END\n"
    "  END\n"
    "  PANE NAME \"knoepfe\" GRID_LAYOUT 3 FILL_HORIZONTAL VINDENT 8;\n"
    "    GRIDSPACE FILL_HORIZONTAL;\n"
    "    BUTTON NOIMAGE NAME \"ID_OK\" TEXT \"OK\" DIM 10 1 SELECTED;\n"
    "    BUTTON NOIMAGE NAME \"ID_CANCEL\" TEXT \"Abbrechen\" DIM 10 1;\n"
    "    NEWLINE;\n"
    "    GRIDSPACE VINDENT 4;\n"
    "  END\n"
    "END\n"
    "STATUSLINE FILL_HORIZONTAL HINDENT NONE;\n"
    "END\n";

class GeneratorScreen : public ::testing::TestWithParam<Look>
{
protected:
    Look look() const { return GetParam(); }
    void TearDown() override { delete frame; } // the window takes its model along
    // Members are destroyed after TearDown, so this outlives the frame and its controls.
    ControlClasses classes;
    s3DocWindow* frame = nullptr;
    // Handed to buildLayout() and from then on deleted with the frame; a delete of its own in
    // TearDown would be a second one.
    RecordingModel* model = new RecordingModel;
};

// Gives the rectangle of a widget in the coordinates of the frame's top-level window, however deep
// it is nested. mapTo() needs an ancestor as its target, so w has to lie in that window. Called
// with the frame itself it yields the frame's size.
QRect rectIn(s3IWidget* w, s3IWidget* frame)
{
    const QWidget* shown = shownWidget(w);
    const QWidget* top = shownWidget(frame);
    return QRect(shown->mapTo(top->window(), QPoint(0, 0)), shown->size());
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, GeneratorScreen, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(GeneratorScreen, AServerScreenShowsItsPartsWhereAClerkExpectsThem)
{
    QString error;
    frame = buildLayout(QString::fromLatin1(kScreen), look(), &error, {}, model);
    ASSERT_NE(frame, nullptr) << error.toStdString();
    s3IWidget* group = widgetNamed(frame, "gruppe");
    ASSERT_NE(group, nullptr);
    for (const char* item : {"Grosskunde", "Handel", "Privat"}) {
        // The layout gives gruppe no entries, so they are added here: a native control takes them
        // through zComboBoxBase, a Qt one through QComboBox.
        if (group->isNativeWindows())
            dynamic_cast<zComboBoxBase*>(group)->addString(s3String(item));
        else
            qobject_cast<QComboBox*>(group->qWidget())->addItem(QString::fromLatin1(item));
    }
    frame->show();
    // Showing the window can leave layout and resize events waiting; the rectangles are read after
    // these have run.
    QApplication::processEvents();

    // Labels left of their fields, the name field widest, the buttons at the
    // right under the notebook, nothing overlapping.
    const QRect number = rectIn(widgetNamed(frame, "kdnr"), frame);
    const QRect name = rectIn(widgetNamed(frame, "name"), frame);
    const QRect street = rectIn(widgetNamed(frame, "strasse"), frame);
    const QRect pages = rectIn(widgetNamed(frame, "seiten"), frame);
    const QRect ok = rectIn(widgetNamed(frame, "ID_OK"), frame);
    const QRect cancel = rectIn(widgetNamed(frame, "ID_CANCEL"), frame);
    EXPECT_EQ(number.top(), name.top());
    // name asks for DIM 30 against 10 for kdnr and also fills the rest of its row.
    EXPECT_GT(name.width(), number.width());
    EXPECT_FALSE(number.intersects(name));
    EXPECT_TRUE(pages.contains(street));
    // QRect::bottom() is the last pixel row inside the rectangle: a notebook at top 100 with
    // height 50 ends at 149, so a button at 150 passes and touches nothing.
    EXPECT_GT(ok.top(), pages.bottom());
    EXPECT_EQ(ok.top(), cancel.top());
    EXPECT_LT(ok.right(), cancel.left());
    // Leaves up to 40 pixels to the right edge: in a window 600 wide, cancel.right() must be at
    // least 560. The GRIDSPACE with FILL_HORIZONTAL pushes the buttons there.
    EXPECT_GE(cancel.right() + 20, rectIn(frame, frame).width() - 20) << "buttons at the right";
    // adresse carries SELECTED, so the page bank is built with its field but stays hidden.
    EXPECT_FALSE(widgetNamed(frame, "iban")->isVisible()) << "the second page waits behind the first";
    // The window's status text reaches its status line, below everything else.
    frame->setStatusInfo(s3Literal("Kunde 4711 geladen"));
    QApplication::processEvents();
    s3IWidget* line = s3IWidgetOf(frame->statusLine()->statusLineObject());
    ASSERT_NE(line, nullptr);
    // Both looks keep the status text in item 1, but the Qt item is read through text() and the
    // native one through m_text.
    if (auto* qtLine = dynamic_cast<s3StatusLine*>(line))
        EXPECT_EQ(qtLine->findItem(1)->text(), QStringLiteral("Kunde 4711 geladen"));
    else
        EXPECT_EQ(QString(dynamic_cast<s3StatusLineWin*>(line)->findItem(1)->m_text), QStringLiteral("Kunde 4711 geladen"));
    EXPECT_GT(rectIn(line, frame).top(), ok.bottom()) << "the status line below everything else";

    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QWidget* shown = shownWidget(frame);
        // The look is part of the file name, so the run in one look does not overwrite the picture
        // of the other.
        shown->grab().save(QDir(dir).filePath(QStringLiteral("generator_screen.%1.png").arg(lookName(look()))));
    }
}
