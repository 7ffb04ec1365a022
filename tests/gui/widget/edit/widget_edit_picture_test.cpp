// The entry fields of every kind and the text editor as a clerk sees them, in
// each look: written to WINVYX_SCREENSHOTS as editfields.<look>.png and
// editor.<look>.png when that is set, and sampled here.
#include "widget_support.h"

#include "../../../support/testsupport.h"

#include "frame/s3docwindow.h"
#include "widget/s3windowclasses.h"
#include "widget/edit/s3editor.h"
#include "widget/edit/s3editorwin.h"
#include "widget/edit/s3lineedit.h"
#include "widget/edit/s3lineeditwin.h"
#include "widget/edit/s3plaintextedit.h"
#include "widget/edit/s3plaintexteditwin.h"
#include "widget/label/s3statictextwin.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3color.h>
#include <core/s3messagedictionary.h>
#include <core/s3themeconfig.h>

#include <platform/qtwindow.h>

#include <QAbstractScrollArea>
#include <QDir>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Writes nothing unless the variable is set, and an empty value counts as unset. The tests sample
// the image in memory, so their result does not depend on the file. The directory is made first
// because saving an image does not create it.
void savePicture(const QImage& image, const QString& name)
{
    const QString out = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (out.isEmpty())
        return;
    QDir().mkpath(out);
    image.save(QDir(out).filePath(name));
}

// One line of the form. multiLine picks both the widget class and the height, 76 instead of 24.
// mandatory reaches the field in its value data and, in the native look, by a separate call as
// well.
struct FieldRow
{
    const char* label;
    const char* value;
    bool multiLine;
    s3EditFieldSpec description;
    bool mandatory;
};

// The order matters: the form test picks its samples by index, 0 as the plain writable field, 4 as
// the read-only one, 5 as the mandatory one and 6 as the multi-line one. A row put in between
// shifts those samples.
std::vector<FieldRow> rows()
{
    s3EditFieldSpec text;
    s3EditFieldSpec number;
    number.m_alignment = int(Qt::AlignRight);
    s3EditFieldSpec password;
    password.m_password = true;
    s3EditFieldSpec readOnly;
    readOnly.m_readOnly = true;
    return {
        {"Firma:", "M\xc3\xbcller & S\xc3\xb6hne GmbH", false, text, false},
        {"Kreditlimit:", "12.500,00", false, number, false},
        {"Lieferdatum:", "14.12.2026", false, text, false},
        {"Kennwort:", "geheim", false, password, false},
        {"Kundennummer:", "10047", false, readOnly, false},
        {"Ansprechpartner:", "", false, text, true},
        {"Bemerkung:", "Lieferung nur werktags.\nRampe 3, Tor B.\nBitte vorher anrufen.", true, text, false},
    };
}

} // namespace

TEST(EditPicture, EveryEntryFieldKindMakesATidyFormInBothLooks)
{
    ProgramStyle style;
    for (Look look : {Look::Qt, Look::Native}) {
        SCOPED_TRACE(lookName(look));
        const bool n = look == Look::Native;
        s3DocWindow* frame = makeFrame(look, QRect(60, 60, 470, 330));
        frame->setWindowTitle(s3String("Kunde 10047 bearbeiten"));
        std::vector<s3EditInterface*> fields;
        // Each row moves y on by its height plus 10: six single lines of 24 take it from 14 to
        // 218, and the multi-line field then ends at 294, within the frame's 330.
        int y = 14;
        for (const FieldRow& row : rows()) {
            const QRect labelRect(14, y + 3, 120, 20);
            s3StaticText* label = n ? new s3StaticTextWin(frame, labelRect, row.label, nullptr)
                                    : new s3StaticText(frame, labelRect, row.label, nullptr);
            label->show();
            const QRect r(140, y, 300, row.multiLine ? 76 : 24);
            // The two classes of a pair meet only in the interface, so one branch is cast to give
            // the conditional expression a common type.
            s3EditInterface* field;
            if (row.multiLine)
                field = n ? static_cast<s3EditInterface*>(
                                new s3PlainTextEditWin(frame, r, row.description))
                          : new s3PlainTextEdit(frame, r, row.description);
            else
                field =
                    n ? static_cast<s3EditInterface*>(new s3LineEditWin(frame, r, row.description))
                      : new s3LineEdit(frame, r, row.description);
            field->widget()->setWidgetData(s3WidgetDataItem(s3String(row.value), s3String(),
                                                            s3TransparentColor(), s3TransparentColor(), row.mandatory, -1));
            // The native field keeps its own flag: its screen sets it, not the value.
            if (n && row.mandatory)
                field->widget()->setMandatoryIndicatorOnNoteBookPage(true);
            field->widget()->show();
            fields.push_back(field);
            y += r.height() + 10;
        }
        QWidget* window = shownWidget(frame)->window();
        // The grab must wait until the window is on screen; the zero wait then lets events still
        // queued run, so the picture shows the settled form.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(0);
        const QImage image = window->grab().toImage();
        savePicture(image, QStringLiteral("editfields.%1.png").arg(lookName(look)));

        // Every field shows inside the window, and the read-only one looks
        // different from a writable one.
        const QRect inside(QPoint(0, 0), window->size());
        // Samples six pixels from the right edge at half height. The short left-aligned texts
        // compared here do not reach that far, so the pixel is background and not part of a
        // letter.
        const auto background = [&](s3EditInterface* f) {
            QWidget* w = shownWidget(f->widget());
            return image.pixelColor(w->mapTo(window, QPoint(w->width() - 6, w->height() / 2)));
        };
        for (s3EditInterface* f : fields) {
            QWidget* w = shownWidget(f->widget());
            EXPECT_TRUE(inside.contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size())));
        }
        EXPECT_NE(background(fields[4]), background(fields[0])) << "read-only";

        // The mandatory field carries the theme's mark in its corner; the others do not.
        const QColor mark = s3ThemeColor(colorFieldMandatory);
        // Looks for the mark on the widget that draws the text: in the native look the control
        // behind the window handle, and for a scroll area its viewport, since the area's own
        // corner can belong to its frame. Two pixels in from the corner keeps clear of the edge.
        const auto corner = [&](s3EditInterface* f) {
            QWidget* w = shownWidget(f->widget());
            QWidget* text = n ? QControlFromWindow(hwndOf(f->widget())) : w;
            if (auto* area = qobject_cast<QAbstractScrollArea*>(text))
                text = area->viewport();
            return image.pixelColor(text->mapTo(window, QPoint(2, 2)));
        };
        EXPECT_EQ(corner(fields[5]), mark) << "mandatory";
        EXPECT_NE(corner(fields[0]), mark);
        EXPECT_NE(corner(fields[6]), mark);
        delete frame;
    }
}

TEST(EditPicture, TheTextEditorIsATidyWindowInBothLooks)
{
    ProgramStyle style;
    s3RegisterWindowClasses();
    // The find bar's texts as the dictionary gives them.
    s3SetHandedOverMessageTexts({{6701, s3String("Suchen")},
                                 {1089, s3String("Ersetzen durch")},
                                 {6759, s3String("Nur ganzes Wort")},
                                 {6760, s3String("Gro\xc3\x9f-/Kleinschreibung beachten")}});
    for (Look look : {Look::Qt, Look::Native}) {
        SCOPED_TRACE(lookName(look));
        s3DocWindow* frame = makeFrame(look, QRect(60, 60, 620, 360));
        frame->setWindowTitle(s3String("Freitext Angebot 4711"));
        const QRect r(0, 0, 620, 360);
        QString text;
        // Row 1 reads "Position 1", "Menge 3", "Preis 17,00". The literal is split after \xbc
        // because the following c is a hex digit: joined, the escape would swallow it and no
        // longer fit a char.
        for (int i = 1; i <= 30; ++i)
            text += QString::fromUtf8("Position %1\tMenge %2 St\xc3\xbc"
                                      "ck\tPreis %3,00 EUR\n")
                        .arg(i)
                        .arg(i * 3)
                        .arg(i * 17);
        if (look == Look::Native) {
            auto* editor = new s3EditorWin(frame, r, false, false);
            editor->setText(text);
            editor->show();
        } else {
            // The Qt editor gets its rectangle after construction, while the native one takes it
            // in the constructor. As the central widget it then belongs to the main window, which
            // lays it out anew and deletes it with the frame.
            auto* editor = new s3Editor(frame, false, false);
            editor->setGeometry(r);
            editor->setText(text);
            editor->show();
            // As a screen's layout does: the editor fills the window, the bar docks below.
            qobject_cast<QMainWindow*>(frame->qWidget())->setCentralWidget(editor);
            editor->showFindReplaceBar(true);
        }
        QWidget* window = shownWidget(frame)->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(0);
        const QImage image = window->grab().toImage();
        savePicture(image, QStringLiteral("editor.%1.png").arg(lookName(look)));
        // This picture is for the eye: no pixel is sampled, only an empty grab fails.
        EXPECT_FALSE(image.isNull());
        delete frame;
    }
    // Takes the texts back, so that later tests in the same process do not read them.
    s3SetHandedOverMessageTexts({});
}
