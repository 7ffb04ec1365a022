// One customer form per look holding every basic control kind, as a person
// sees it: written to WINVYX_SCREENSHOTS as controls.<look>.png when that is
// set, and sampled here.
#include "widget_support.h"

#include "../../support/testsupport.h"

#include "gdi/s3clientimages.h"
#include "widget/s3servicefunctions.h"
#include "widget/button/s3checkboxwin.h"
#include "widget/button/s3pushbuttoncolor.h"
#include "widget/button/s3pushbuttondocumentwin.h"
#include "widget/button/s3pushbuttonlinkwin.h"
#include "widget/image/s3animatedimagepane.h"
#include "widget/image/s3bitmappanewin.h"
#include "widget/label/s3grouplinewin.h"
#include "widget/label/s3messagetext.h"
#include "widget/label/s3progressbar.h"
#include "widget/label/s3statictextwin.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3color.h>

#include <QDir>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Wraps a text and an optional tip in the record that setWidgetData takes. Both colours are
// transparent, so controls filled through it differ only in text and tip.
s3WidgetDataItem value(const s3String& text, const s3String& tip = s3String())
{
    return s3WidgetDataItem(text, tip, s3TransparentColor(), s3TransparentColor(), false, -1);
}

// The form: every control of the basic kinds, placed as a screen would place them.
struct CustomerForm
{
    // Builds everything in one go: the look picks the class of each control, the frame is the
    // parent of them all, and the rectangles are in the frame's client coordinates, which the test
    // samples again later.
    explicit CustomerForm(Look look, const QString& imageFile)
    {
        const bool n = look == Look::Native;
        frame = makeFrame(look, QRect(60, 60, 600, 430));
        frame->setWindowTitle(s3String("Kunde 10 047 bearbeiten"));
        // Both classes are handled through the plain one's pointer, so callers can go on with
        // setWidgetData without asking for the look. The same holds for the three helpers that
        // follow.
        const auto label = [&](const QRect& r, const char* text) {
            s3StaticText* t = n ? new s3StaticTextWin(frame, r, text, nullptr) : new s3StaticText(frame, r, text, nullptr);
            t->show();
            return t;
        };
        const auto groupLine = [&](const QRect& r, bool bar, const char* title) {
            s3GroupLine* g = n ? new s3GroupLineWin(frame, r, bar, -1) : new s3GroupLine(frame, r, bar, -1);
            g->setText(title);
            g->show();
            return g;
        };
        const auto button = [&](const QRect& r, const char* text) {
            s3PushButton* b = n ? new s3PushButtonWin(frame, r, text, false, false) : new s3PushButton(frame, r, text, false, false);
            b->show();
            return b;
        };
        // The state goes in as a record holding the text from s3BoolText, the same way other
        // controls get their values, and not through a call of Qt's check box.
        const auto checkBox = [&](const QRect& r, const char* text, bool checked, bool readOnly) {
            s3CheckBox* c = n ? new s3CheckBoxWin(frame, r, text, readOnly, false) : new s3CheckBox(frame, r, text, readOnly, false);
            c->setWidgetData(value(s3BoolText(checked)));
            c->show();
            return c;
        };

        // The only one of the three group lines drawn as a bar. It covers x 10 to 589 and y 10 to
        // 31, and the test looks for the bar colour inside that area, so moving it means moving
        // the sample too.
        groupLine(QRect(10, 10, 580, 22), true, "Stammdaten");
        label(QRect(20, 42, 110, 22), "&Name:");
        // Built with one text and then given another as a record, so setWidgetData runs on a label
        // that already has content.
        label(QRect(140, 42, 220, 22), "Meier & Söhne Holzbau GmbH")->setWidgetData(value("Meier Holzbau GmbH"));
        label(QRect(20, 70, 110, 22), "&Ort:");
        // Much longer than the other texts in a field of the same 220 pixels, so the picture shows
        // how a label treats text that may not fit.
        label(QRect(140, 70, 220, 22), "79098 Freiburg im Breisgau, Kaiser-Joseph-Straße 241");
        label(QRect(20, 98, 110, 22), "Angelegt am:");
        label(QRect(140, 98, 90, 22), "12.03.2024");
        // Starts two pixels right of the date label, which ends at 140 + 90 = 230. The caption
        // stays empty and the button type is set afterwards.
        s3PushButton* date = button(QRect(232, 96, 26, 26), "");
        date->setButtonType(s3PushButton::Date);
        label(QRect(20, 126, 110, 22), "Vertrag:");
        label(QRect(140, 126, 90, 22), "VT-2024-118");
        // The two arms have different pointer types. Casting one to s3PushButton* gives the
        // conditional its type, and the other arm converts to it.
        s3PushButton* doc = n ? static_cast<s3PushButton*>(new s3PushButtonDocumentWin(frame, QRect(232, 124, 26, 26), "", false, false, false))
                              : new s3PushButtonDocument(frame, QRect(232, 124, 26, 26), "", false, false, false);
        doc->setWidgetData(value("DOC-118", "Vertrag öffnen"));
        doc->show();
        s3PushButton* link = n ? static_cast<s3PushButton*>(new s3PushButtonLinkWin(frame, QRect(264, 124, 96, 26), "&Webseite", false, false))
                               : new s3PushButtonLink(frame, QRect(264, 124, 96, 26), "&Webseite", false, false);
        link->setWidgetData(value("https://meier-holzbau.example"));
        link->show();

        image = n ? new s3BitmapPaneWin(frame, QRect(400, 42, 180, 110), false, true)
                  : new s3BitmapPane(frame, QRect(400, 42, 180, 110), false, true);
        image->setAlignment(Qt::AlignCenter);
        // The file holds 240 by 150 pixels and the pane 180 by 110, so without scaling only a part
        // of the picture would fit.
        image->setScaledContents(true);
        image->setImage(imageFile);
        image->show();

        groupLine(QRect(10, 160, 580, 20), false, "Optionen");
        checkBox(QRect(20, 186, 180, 22), "&Aktiv", true, false);
        checkBox(QRect(20, 210, 180, 22), "&Liefersperre", false, false);
        checkBox(QRect(210, 186, 200, 22), "Mahnstufe (gesperrt)", true, true);
        if (n) {
            auto* colour = new s3PushButtonColor(frame, QRect(210, 210, 60, 22), "Farbe", false, false);
            // The colour travels as a decimal number in text form. RGB keeps red in the lowest
            // byte, so 30 + 140 * 256 + 90 * 65536 gives "5934110".
            colour->setWidgetData(value(QString::number(RGB(30, 140, 90))));
        } else {
            label(QRect(210, 210, 200, 22), "(Farbknopf nur im nativen Look)");
        }
        auto* icon = n ? new s3BitmapPaneWin(frame, QRect(20, 246, 32, 32), false, false)
                       : new s3BitmapPane(frame, QRect(20, 246, 32, 32), false, false);
        // The same setImage that took a file path above gets the name of a system icon here.
        icon->setImage("IDI_INFORMATION");
        icon->show();
        auto* message = new s3MessageText(frame);
        message->setGeometry(QRect(60, 242, 520, 44));
        message->setAlignment(Qt::AlignLeft);
        message->setWidgetData(value("Der Kunde hat offene Posten über 1.240,00 EUR. Vor einer neuen Lieferung "
                                     "bitte die Freigabe der Buchhaltung einholen."));
        // Gets the still picture of the image pane. A single frame keeps the saved form the same
        // whatever the moment it is taken.
        auto* loader = new s3AnimatedImagePane(frame, QRect(20, 300, 32, 32));
        loader->setAlignment(Qt::AlignCenter);
        loader->loadImage(imageFile);
        loader->setScaledContents(true);
        loader->show();
        progress = new s3ProgressBar(frame);
        progress->setGeometry(QRect(60, 306, 520, 20));
        progress->show();
        // Only the Qt look has a QProgressBar behind the control. The native look answers null, so
        // the check must stay.
        if (progress->progressBar())
            progress->progressBar()->setValue(60);

        groupLine(QRect(10, 340, 580, 20), false, "");
        ok = button(QRect(370, 372, 100, 28), "&Speichern");
        ok->setDefaultButton(true);
        button(QRect(480, 372, 100, 28), "Abbrechen");
    }
    // The controls are children of the frame and go with it. The other pointers here own nothing
    // and must not be deleted as well.
    ~CustomerForm() { delete frame; }

    s3DocWindow* frame = nullptr;
    s3BitmapPane* image = nullptr;
    s3ProgressBar* progress = nullptr;
    s3PushButton* ok = nullptr;
};

// Grabs the whole top level and not only the widget of the frame, so positions in the picture
// count from the corner of that window. The caller has to add the client offset before it samples.
QImage framePicture(s3DocWindow* frame)
{
    QWidget* shown = shownWidget(frame)->window();
    return shown->grab().toImage();
}

} // namespace

// The style, the client images and the theme are set up before the first form and outlive both.
// Each form is destroyed at the end of its round, so the two looks never stand on the screen
// together.
TEST(ControlsPicture, EveryControlKindMakesAUsableFormInBothLooks)
{
    ProgramStyle style;
    s3String error;
    ASSERT_TRUE(s3InitClientImages(error)) << error.toStdString();
    // The first colour is the one the bar is sampled for below; the two places must change
    // together.
    const ScopedTheme theme("colorGroupBar=70,110,160\ncolorGroupLine=120,140,170\ncolorGroupText=40,60,110\n");
    QTemporaryDir dir;
    // A grey-blue ground with a green trapezium, 180 pixels wide at y 40 and narrowing to 112 at y
    // 109. The green area is large enough to keep its exact colour inside after scaling, which the
    // sample relies on.
    QImage picture(240, 150, QImage::Format_RGB32);
    picture.fill(QColor(190, 210, 230));
    for (int y = 40; y < 110; ++y)
        for (int x = 30 + (y - 40) / 2; x < 210 - (y - 40) / 2; ++x)
            picture.setPixelColor(x, y, QColor(60, 120, 60));
    const QString imageFile = dir.filePath(QStringLiteral("lager.png"));
    ASSERT_TRUE(picture.save(imageFile));

    for (Look look : {Look::Qt, Look::Native}) {
        SCOPED_TRACE(lookName(look));
        CustomerForm form(look, imageFile);
        QWidget* window = shownWidget(form.frame)->window();
        // A window not yet exposed may have painted nothing, so the grab waits for it and then
        // lets pending events run once.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(0);
        const QImage image = framePicture(form.frame);
        // An unset variable reads as an empty string, and then no file is written; the samples
        // below run in either case.
        const QString out = qEnvironmentVariable("WINVYX_SCREENSHOTS");
        if (!out.isEmpty()) {
            QDir().mkpath(out);
            image.save(QDir(out).filePath(QStringLiteral("controls.%1.png").arg(lookName(look))));
        }
        // The bar in its colour across the top, the image's green in its pane.
        const QPoint client = shownWidget(form.frame)->mapTo(window, QPoint(0, 0));
        // Adding the client corner turns form coordinates into picture coordinates. The rectangle
        // starts two pixels below the top of the bar and ends inside it, so only the bar itself
        // can supply the colour.
        EXPECT_TRUE(hasColour(image, QRect(client + QPoint(20, 12), QSize(550, 16)), QColor(70, 110, 160)));
        EXPECT_TRUE(hasColour(image, QRect(client + QPoint(400, 42), QSize(180, 110)), QColor(60, 120, 60)));
        EXPECT_EQ(form.progress->progressBar() != nullptr, look == Look::Qt);
    }
}
