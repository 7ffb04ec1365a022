// Panes and tree items read into an open screen: where they land, what they
// replace, and what the user is told when a description is broken.
#include "generator_support.h"

#include "commands/s3commandtree.h"
#include "layout/s3dialogfactory.h"
#include "model/s3eventmodel.h"
#include "widget/tree/s3tree.h"

#include <core/s3messagedictionary.h>
#include <core/s3testflagset.h>

#include "../../support/testsupport.h"

#include <core/s3tempdir.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

namespace {

// Reads panes and tree items into an open screen through s3EventModel and checks where they land
// and what the error box says when a description cannot be used. Each test starts from this
// layout: SetUp builds it with s3DialogFactory and shows it, and the tests address its parts by
// name. kopf has one row of two columns, alt is its sibling and serves as the pane to replace, and
// baum is a tree without entries. An error box blocks the screen, so a test reads it with
// errorBoxText() and dismisses it with confirm() before going on.
const char* const kScreen = "DIALOG NAME \"maske\" TEXT \"Maske\" GRID_LAYOUT 1;\n"
                            "PANE NAME \"paneCentralWidget\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL;\n"
                            "  PANE NAME \"kopf\" GRID_LAYOUT 2;\n"
                            "    STATIC TEXT \"Kunde:\"; EDIT NAME \"kunde\" DIM 10 1;\n"
                            "  END\n"
                            "  PANE NAME \"alt\" GRID_LAYOUT 1 VSCROLL;\n"
                            "    STATIC NAME \"altText\" TEXT \"alt\";\n"
                            "  END\n"
                            "  TREE NAME \"baum\" DIM 20 6;\n"
                            "  END\n"
                            "END\n"
                            "END\n";

class GeneratorReadPane : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        m_lookFlag = GetParam() == Look::Native ? 492 : 491;
        glob::testFlags()->insert(m_lookFlag);
        model = new s3EventModel;
        s3DialogFactory factory(QString::fromLatin1(kScreen), 0, nullptr);
        frame = factory.createDialog(model);
        // A fatal failure here makes the framework skip the test body, so the tests use frame
        // unchecked; TearDown still runs and copes with null.
        ASSERT_NE(frame, nullptr) << factory.errorText().toStdString();
        frame->show();
    }
    void TearDown() override
    {
        // Boxes that a failed test left open go first, then the screen; a leftover could be taken
        // for the box of a later test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (s3DocWindow* box = s3IWidget::toDocWindow(s3IWidgetOf(w)))
                if (box != frame.data())
                    delete box;
        delete frame.data();
        glob::testFlags()->remove(m_lookFlag);
    }
    // Confirms the error box as the user does; the screen takes input again.
    void confirm(const char* kind)
    {
        s3DocWindow* box = visibleDialog(QString::fromLatin1(kind));
        ASSERT_NE(box, nullptr);
        QPointer<s3DocWindow> guard(box);
        ASSERT_TRUE(clickNamed(box, "ID_OK"));
        // Closing may finish after the click has returned, so the test waits until the box is gone
        // and the screen's events are on again.
        EXPECT_TRUE(waitFor([&] { return guard.isNull() && frame->eventsOn(); }));
    }
    // The text of the error box the operation opened, empty without one.
    QString errorBoxText(const char* kind)
    {
        // No box and a box without messageText both give the empty string; a test that must tell
        // them apart asks visibleDialog() itself.
        s3DocWindow* box = visibleDialog(QString::fromLatin1(kind));
        s3IWidget* text = box ? widgetNamed(box, "messageText") : nullptr;
        return text ? QString(text->text()) : QString();
    }

    int m_lookFlag = 0;
    QPointer<s3EventModel> model;
    QPointer<s3DocWindow> frame;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, GeneratorReadPane, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(GeneratorReadPane, APaneReplacesTheOldOneInsideItsTargetBelowTheCellsThere)
{
    // Taken before the call, since the name finds nothing afterwards; the QPointer shows that the
    // pane was destroyed and not just hidden.
    QPointer<QObject> old = widgetNamed(frame, "alt")->qObject();
    const int headTop = widgetNamed(frame, "kunde")->geometry().top();
    // The first name says where the new pane goes, the second which pane goes away. They need not
    // be nested: alt lies next to kopf, not in it.
    ASSERT_TRUE(model->readPane(model, s3Literal("kopf"), s3Literal("alt"),
                                s3Literal("PANE NAME \"neu\" GRID_LAYOUT 2 HSPAN 2;\n"
                                          "STATIC TEXT \"Ort:\"; EDIT NAME \"ort\" DIM 15 1;\nEND\n")));
    EXPECT_TRUE(old.isNull()) << "the old pane went, scroll area and all";
    EXPECT_EQ(widgetNamed(frame, "altText"), nullptr);
    s3IWidget* fresh = widgetNamed(frame, "neu");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->parentIWidget(), widgetNamed(frame, "kopf"));
    // Rows count from 0: the label and field of kunde fill both columns of row 0, so the new pane
    // starts row 1, and HSPAN 2 lets it cover both columns.
    EXPECT_EQ(fresh->layoutData()->row, 1) << "below the target's own cells";
    EXPECT_EQ(fresh->layoutData()->hSpan, 2);
    s3IWidget* city = widgetNamed(frame, "ort");
    ASSERT_NE(city, nullptr);
    EXPECT_TRUE(city->isVisible());
    // Compares what is seen, not the layout data; both points are mapped to the window because the
    // two fields have different parents.
    EXPECT_GT(shownWidget(city)->mapTo(shownWidget(frame)->window(), QPoint(0, 0)).y(),
              shownWidget(widgetNamed(frame, "kunde"))->mapTo(shownWidget(frame)->window(), QPoint(0, 0)).y());
    EXPECT_EQ(widgetNamed(frame, "kunde")->geometry().top(), headTop) << "the old cells stay in their row";

    // An old pane that was never there is no reason to refuse the new one.
    EXPECT_TRUE(model->readPane(model, s3Literal("kopf"), s3Literal("gibtsnicht"),
                                s3Literal("PANE NAME \"noch\" GRID_LAYOUT 1; STATIC TEXT \"x\"; END\n")));
    EXPECT_NE(widgetNamed(frame, "noch"), nullptr);
}

TEST_P(GeneratorReadPane, TreeItemsGoIntoTheTreeAndAnyOtherWidgetIsLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("baum.ucm");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("TITLE TEXT \"Kommandos\";\nTREENODE TEXT \"Kunden\";\n   ITEM TEXT \"Suchen\" DATA \"SUCHE KUNDE\";\nEND\n"
               "ITEM TEXT \"Abmelden\" DATA \"ENDE\";\n");
    file.close();
    // The last argument tells how to take the third: true for the path of a file, false for the
    // description itself.
    ASSERT_TRUE(model->readTreeItems(model, s3Literal("baum"), path, true));
    s3Tree* tree = s3CommandTree::treeOf(widgetNamed(frame, "baum"));
    ASSERT_NE(tree, nullptr);
    s3CommandTree entries(s3Literal("baum"), tree);
    s3CommandPage page = entries.page();
    // The two entries are the node Kunden, with Suchen inside it, and Abmelden. TITLE adds no
    // entry but becomes the text of the tree.
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(page.items[0].text, "Kunden");
    ASSERT_EQ(page.items[0].children.size(), 1);
    EXPECT_EQ(page.items[0].children[0].data, "SUCHE KUNDE");
    EXPECT_EQ(tree->text(), "Kommandos");
    // A favourite given as text adds one more.
    ASSERT_TRUE(model->readTreeItems(model, s3Literal("baum"), s3Literal("ITEM TEXT \"Mein\" DATA \"ZEIGE 1\";"), false));
    EXPECT_EQ(entries.page().items.size(), 3);
    // Into a pane that is no tree: the items parse, the pane stays as it was.
    const int children = widgetNamed(frame, "kopf")->children().size();
    // True although nothing is inserted: the result speaks for the description, not for the target
    // having taken it.
    EXPECT_TRUE(model->readTreeItems(model, s3Literal("kopf"), path, true));
    EXPECT_EQ(widgetNamed(frame, "kopf")->children().size(), children);
}

TEST_P(GeneratorReadPane, BrokenDescriptionsAreReportedAndChangeNothing)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath("kaputt.ucm");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This END has no open TREENODE to close. The ITEM before it is valid, so the count of 0
    // checked later shows that a failed reading adds not even its good part.
    file.write("ITEM TEXT \"a\";\nEND\n");
    file.close();

    // An empty text, and a target that is not registered: false, nobody told.
    EXPECT_FALSE(model->readPane(model, s3Literal("kopf"), s3String(), s3String()));
    EXPECT_FALSE(model->readPane(model, s3Literal("niemand"), s3String(), s3Literal("PANE; END\n")));
    EXPECT_EQ(visibleDialog("readPane"), nullptr);

    // A description without statements.
    EXPECT_FALSE(model->readPane(model, s3Literal("kopf"), s3String(), s3Literal("# leer\n")));
    EXPECT_TRUE(waitFor([&] { return !errorBoxText("readPane").isEmpty(); }));
    EXPECT_TRUE(errorBoxText("readPane").startsWith(s3GetMessageText(3778) + "\n")) << errorBoxText("readPane").toStdString();
    EXPECT_FALSE(frame->eventsOn()) << "the box is modal over the screen";
    confirm("readPane");

    // A parse error in text: the message and then the text itself; no copy.
    const QString text = QStringLiteral("PANE NAME \"x\";\nSTATIC TEXT \"a\"\nEND\n");
    EXPECT_FALSE(model->readPane(model, s3Literal("kopf"), s3String(), text));
    EXPECT_EQ(widgetNamed(frame, "x"), nullptr) << "nothing of it was built";
    const QString shown = errorBoxText("readPane");
    EXPECT_TRUE(shown.startsWith(s3GetMessageText(3562) + ":\nline 3, column 1: ")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("\n\n" + text)) << shown.toStdString();
    confirm("readPane");

    // A broken file of tree items: a copy with ".err" for inspection, only
    // ever in the temporary folder (beside the file when it lies there).
    s3String error;
    // A path that comes back unchanged means there is no temporary folder yet; it is created
    // first, or inTemp would be a plain relative name.
    if (s3TempFilePath(s3Literal("x")) == s3Literal("x")) {
        ASSERT_TRUE(s3TempDirCreate(&error)) << qPrintable(error);
    }
    const QString inTemp = s3TempFilePath(s3Literal("kaputt2.ucm"));
    ASSERT_TRUE(QFile::copy(broken, inTemp));
    const QString outsideCopy = s3TempFilePath(s3Literal("kaputt.ucm.err"));
    // A copy left by an earlier run would let the existence check pass without a new one being
    // written.
    QFile::remove(outsideCopy);
    for (const QString& path : {broken, inTemp}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(model->readTreeItems(model, s3Literal("baum"), path, true));
        EXPECT_TRUE(errorBoxText("readTreeItems").endsWith(path)) << errorBoxText("readTreeItems").toStdString();
        EXPECT_EQ(s3CommandTree::treeOf(widgetNamed(frame, "baum"))->getCount(), 0);
        // The box has to go in each round, or the next one could read the text of this one.
        confirm("readTreeItems");
    }
    EXPECT_FALSE(QFile::exists(broken + ".err")) << "nothing is written outside the temporary folder";
    EXPECT_TRUE(QFile::exists(outsideCopy));
    EXPECT_TRUE(QFile::exists(inTemp + ".err"));
    QFile::remove(outsideCopy);
    QFile::remove(inTemp);
    QFile::remove(inTemp + ".err");
}
