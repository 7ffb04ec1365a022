/*
 * Opens test screens and built-in dialogs and hands back the event model behind each window.
 * Layout screens go through test_openLayoutFile, which creates a recording model if none is given,
 * has the factory build the window, prepares it and shows it last; test_bitmapPane then fills in
 * its images. The dialog tests call the matching dialog function with sample content and turn the
 * window they get into its model through dialogModel. They also pass on, as a flag, whether there
 * is a parent. The recording model queues its events until takeFirstEvent or clearEvents removes
 * them.
 */
#include "testaus/s3testscreens.h"

#include "dialog/s3calendardialog.h"
#include "dialog/s3listboxdialog.h"
#include "dialog/s3messagebox.h"
#include "dialog/s3readstringdialog.h"
#include "frame/s3docwindow.h"
#include "gdi/s3webfontreader.h"
#include "layout/s3dialogfactory.h"
#include "widget/image/s3bitmappane.h"

#include <core/s3session.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>

#include <QDir>

namespace {

// Fills the status line from the session and the theme. Placeholders stand in for an empty client
// name or user, so the fields show something without a login, and dark green replaces a theme
// colour that is not valid.
void fillStatusLine(s3DocWindow* frame)
{
    if (frame == nullptr)
        return;
    const s3String client = glob::session()->clientName();
    const s3String user = glob::session()->userCode();
    frame->setStatusText(3, client.isEmpty() ? s3Literal("<Client name>") : client);
    frame->setStatusText(2, user.isEmpty() ? s3Literal("<User>") : user);
    const QColor color = glob::themeConfig()->color(13);
    frame->setStatusPixmap(10, s3WebFontIconPixmap(s3WebFontReader::instance(), s3Literal("ok"),
                                                   color.isValid() ? color : QColor(Qt::darkGreen), QSize(16, 16)));
}

// Passes a null window on as a null model, so the dialog tests can wrap their call without a check
// of their own.
s3EventModel* dialogModel(s3DocWindow* dialog) { return dialog != nullptr ? dialog->eventModel() : nullptr; }

} // namespace

s3TestDocWindowEventModel::s3TestDocWindowEventModel() = default;
s3TestDocWindowEventModel::~s3TestDocWindowEventModel() = default;

// Records the event before it is handled, so the toggle click also ends up in the queue. That
// click is dealt with here and not passed to the base class; other events go on to it.
void s3TestDocWindowEventModel::recvEvent(s3Event& event)
{
    if (glob::testFlag(125))
        testEvent(s3Literal("s3TestDocWindowEventModel"), event);
    m_events.append(event);
    if (event.type() == s3EventClick && event.fieldName() == QLatin1String("ToggleScreenContext")) {
        // These two contexts are emptied before screenContext() is tested. With "A" active, the
        // first click saves "A" and sets an empty context; the next click finds it empty and puts
        // "A" back. If nothing was saved yet, the context put back is a default one.
        setScreenContextConfig(s3ScreenContext());
        setScreenContextUser(s3ScreenContext());
        if (screenContext().toString().isEmpty()) {
            setScreenContextZUB(m_savedContext);
        } else {
            m_savedContext = screenContext();
            setScreenContextZUB(s3ScreenContext());
        }
        return;
    }
    s3EventModel::recvEvent(event);
}

// QList::takeFirst() must not be called on an empty list, so an empty queue gives a default event.
// Callers that have to tell the two apart can ask eventCount() first.
s3Event s3TestDocWindowEventModel::takeFirstEvent() { return m_events.isEmpty() ? s3Event() : m_events.takeFirst(); }

s3TestDocWindowEventModel* s3TestDocWindowEventModel::cast(s3EventModel* model)
{
    try {
        // A null model or one of another class gives null. The cast relies on the Q_OBJECT macro
        // in the class.
        return qobject_cast<s3TestDocWindowEventModel*>(model);
    } catch (...) {
        return nullptr;
    }
}

// Callers should go on with the returned model, not with the pointer they passed: when the window
// cannot be built, the factory may have ended that model, and the result is null.
s3EventModel* test_openLayoutFile(const s3String& fileName, s3EventModel* model, const s3String& screenContext)
{
    s3StopWatch watch;
    watch.start();
    if (model == nullptr)
        model = new s3TestDocWindowEventModel;
    const s3String path = s3String(QDir::currentPath()) + s3Literal("/w32lay-test/") + fileName;
    s3DialogFactory factory(path, s3DialogFactory::EndModelOnFailure, nullptr);
    s3DocWindow* frame = factory.createDialogOrEnd(model);
    if (frame != nullptr) {
        // The widgets, the screen context and the status line are set up before show(), so the
        // window appears already filled.
        model->initWidgets();
        model->setScreenContextZUB(s3ScreenContext(screenContext));
        fillStatusLine(frame);
        frame->setExitOnEscape(true);
        frame->centerOver(nullptr);
        frame->show();
    } else {
        model = nullptr;
    }
    // The time covers creating the model, building the window and showing it. It is written for
    // failed attempts too.
    if (glob::testFlag(203))
        s3TestausProxy::instance()->write(s3Literal("test_openLayoutFile") +
                                          s3Literal("(%1) t = %2 ms").arg(fileName).arg(watch.elapsed()));
    return model;
}

s3EventModel* test_bitmapPane()
{
    s3EventModel* model = test_openLayoutFile(s3Literal("widgettest-bitmappane.lay"), nullptr, s3String());
    s3DocWindow* frame = model != nullptr ? model->aktFrame() : nullptr;
    // A model without a window is still returned, just without images.
    if (frame == nullptr)
        return model;
    // Three kinds of image source: a Qt resource path, a file name whose German wording says that
    // it does not exist, and an icon name. The second shows what the pane does with an image it
    // cannot find.
    const struct
    {
        const char* name;
        const char* image;
    } images[] = {{"image1", ":/corporate/corporate/guiabout.png"},
                  {"image2", "BildGibtsEsNicht.png"},
                  {"icon1", "icon:ok"}};
    for (const auto& i : images)
        if (auto* pane = dynamic_cast<s3BitmapPane*>(s3FrameWidgetNamed(frame, QString::fromLatin1(i.name))))
            pane->setImage(s3String(QString::fromLatin1(i.image)));
    return model;
}

s3EventModel* test_informationBox(s3EventModel* parent)
{
    // The text itself is the check: if its two long lines are wrapped without need, the width of
    // the message text was calculated wrongly.
    const s3String text = s3Literal("Dies ist die Ok-Box.\n\n") +
                          s3Literal("WENN DIESER ZWEIZEILIGE TEXT OHNE NOT UMBROCHEN WIRD,\n") +
                          s3Literal("DANN IST WAS FAUL AN DER BREITENBERECHNUNG DES MELDUNGSTEXT.");
    return dialogModel(s3InfoBox(parent, s3Literal("test_informationBox"), text, parent != nullptr));
}

QStringList s3TestListEntries(int count)
{
    QStringList entries{QStringLiteral("Stammdaten"),
                        QStringLiteral("Einkauf"),
                        QStringLiteral("Verkauf"),
                        QStringLiteral("Keinkauf"),
                        QStringLiteral("Dochkauf"),
                        QStringLiteral("hallo"),
                        QStringLiteral("ganz lang 123456789012345678901234567890123456789012345678901234567890 Einkauf"),
                        QStringLiteral("gähn"),
                        QStringLiteral("Umlaute: ÄÖÜ aäö ß"),
                        QStringLiteral("------------"),
                        QStringLiteral("999999999999999999"),
                        QStringLiteral("3Einkauf"),
                        QStringLiteral("2Einkauf"),
                        QStringLiteral("1Einkauf"),
                        QStringLiteral("   mit Leerzeichen"),
                        QString(18, QLatin1Char(' '))};
    // The number is taken from the size before the append: with 16 entries present, the next one
    // is "Auswahl17".
    while (entries.size() < count)
        entries.append(QStringLiteral("Auswahl%1").arg(entries.size() + 1));
    // A negative length would make mid() return the whole list, so a negative count is raised to 0
    // and gives an empty one.
    return entries.mid(0, qMax(0, count));
}

s3EventModel* test_listBoxDialog(s3EventModel* parent, const s3String& dialogName, const s3String& title, int entries,
                                 int selected)
{
    QList<s3ListBoxDialogRow> rows;
    const QStringList texts = s3TestListEntries(entries);
    // The second column holds the position in the source list, so an entry can be traced back if
    // the rows change order. A selected value outside the list leaves no row marked.
    for (int i = 0; i < texts.size(); ++i)
        rows.append({{texts.at(i), QString::number(i)}, i == selected, false});
    return dialogModel(s3ListBoxDialog(parent, dialogName, title,
                                       QStringList{QStringLiteral("Test"), QStringLiteral("Index")},
                                       QStringList{QStringLiteral("-"), QStringLiteral("+")}, rows, false, false, -1,
                                       parent != nullptr, nullptr));
}

s3EventModel* test_messageBox(s3EventModel* parent, const s3String& text, const s3String& buttonSetName)
{
    const int buttonSet = s3ButtonSetFromName(buttonSetName);
    s3String lines = text;
    // Turns a typed backslash and "n" into a real line break, so a one-line input can give a
    // message of several lines.
    lines.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return dialogModel(s3MessageBox(parent, s3Literal("test_messageBox"), s3String(), lines, buttonSet,
                                    s3IconForButtonSet(buttonSet), parent != nullptr, nullptr));
}

s3EventModel* test_readStringDialog(s3EventModel* parent, int lines, bool passThrough, const s3String& defaultText)
{
    s3DocWindow* dialog =
        s3ReadStringDialog(parent, s3Literal("test_readStringDialog"), s3String(),
                           s3Literal("Dies ist die s3ReadString-Box.\n\n"), defaultText, lines, 0, 30, true,
                           parent != nullptr, false, passThrough, false, nullptr);
    // The field is tracked only if the dialog was opened; dialogModel then passes a missing one on
    // as null.
    if (dialog != nullptr)
        s3ReadStringDialogTrackField(dialog, s3Literal("Edit1"));
    return dialogModel(dialog);
}

s3EventModel* test_calendarDialog(s3EventModel* parent, const s3String& dialogName, const s3String& title,
                                  const s3String& date)
{
    return dialogModel(s3CalendarDialog(parent, dialogName, title, date, parent != nullptr, nullptr));
}
