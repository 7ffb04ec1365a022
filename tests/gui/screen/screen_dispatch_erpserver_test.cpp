// The order in which a record screen decides what a user event becomes: one
// table of (event type, field kind, action kind, action name) and the request
// the server receives for it (its service, request code and key fields), or
// none. The server plays the expected requests from a script over loopback,
// so a reordering of the decisions shows as the wrong request.
#include "record_screen_support.h"

#include <algorithm>

using namespace erpIds;

namespace {

// The IDs given here come back in the expected requests: feld is s3ID=5, wahl s3ID=6 and rechnen
// s3ID=7. FileSaveClose has no ID, and its requests carry endeButtonZnr=0. Apart from name and ID,
// wahl differs from feld only in FLAGS 1. A change to a name, an ID or a FUNCTION here has to be
// carried over to the rows of kCases.
const char* const kScreen = "DIALOG NAME \"probe\" TEXT \"Probe\" GRID_LAYOUT 2;\n"
                            "MENU NAME \"TOP\"; MENU TEXT \"&Datei\" NAME \"Datei\";\n"
                            "  ITEM TEXT \"&Neu\" NAME \"FileNew\" FUNCTION \"GET_OBJECT\";\n"
                            "END END\n"
                            "STATIC TEXT \"Feld:\"; EDIT NAME \"feld\" ID 5 TYPE \"T\" FUNCTION \"DO_OBJECT\" DIM 20 1;\n"
                            "STATIC TEXT \"Wahl:\"; EDIT NAME \"wahl\" ID 6 TYPE \"T\" FUNCTION \"DO_OBJECT\" FLAGS 1 DIM 20 1;\n"
                            "BUTTON NAME \"rechnen\" ID 7 TYPE \"T\" FUNCTION \"DO_OBJECT\" TEXT \"Rechnen\";\n"
                            "BUTTON NAME \"FileSaveClose\" FUNCTION \"FINISH_OBJECT_ANW\" TEXT \"Speichern\";\n"
                            "END\n";

struct DispatchCase
{
    s3EventType type;
    // The field the event names ("" none); its kind is the layout's FUNCTION.
    const char* field;
    // Reaches the screen only with s3EventMenu, as the action's m_function; the other events are
    // built without an action, so their rows hold 0.
    s3Func actionKind;
    const char* action;
    // The request the server receives with its key fields, or "" for none.
    const char* request;
    // Key=value pairs parted by blanks, copied unchanged into the script's expect line, so a value
    // with a blank in it would fall apart.
    const char* fields;
    // The code the screen records with the answer, given as for the plain services; 0 in rows
    // without a request, where it is not compared.
    int code;
};

// The rows are played in this order by both the script and the loop, so a row may be added
// anywhere. Several rows share an action kind to show that the name decides first: with kind 24
// InfoMaske asks for dbMaskeInfo while Berechnen becomes maskeButton, and with kind 20 ObjektNeu
// becomes verweisToKommando while FileNew becomes maskeSatzbearbeiten. The changes of feld share
// one service and differ in code, by how the field was left.
const DispatchCase kCases[] = {
    {s3EventMenu, "", 0, "ObjektVerweisinfo", "verweisInfo", "row=0", 10101},
    {s3EventMenu, "", 21, "ObjektVerweisinfo", "verweisInfo", "", 10101},
    {s3EventMenu, "", 0, "ZUBEventTrace", "zubMode", "mode=trace", 10110},
    {s3EventMenu, "", 0, "KonfigZUB_aus_zeilemark", "zubAnAus", "evart=zeilemark doAn=false row=1", 10109},
    {s3EventMenu, "", 0, "ShowVartab", "dbVartabInfo", "", 10107},
    {s3EventMenu, "feld", 24, "InfoMaske", "dbMaskeInfo", "s3ID=5 s3Type=feld row=0", 10105},
    {s3EventMenu, "feld", 0, "HelpField", "showContextHelp", "type=HELP_CONTEXT_FIELD obj=feld", 1000},
    {s3EventMenu, "", 20, "ObjektNeu", "verweisToKommando", "aktionStr=ObjektNeu", 10111},
    {s3EventMenu, "feld", 0, "DocumentExtras", "maskeFeldedit", "row=0 s3ID=5 inhalt=++", 10005},
    {s3EventMenu, "", 21, "FileSaveClose", "maskeSatzbeenden", "endeButtonZnr=0 endeButtonName=FileSaveClose", 10003},
    {s3EventMenu, "", 20, "FileNew", "maskeSatzbearbeiten", "aktionStr=FileNew", 10002},
    {s3EventMenu, "", 24, "Berechnen", "maskeButton", "aktionStr=DO_OBJECT row=0", 10004},
    {s3EventMenu, "", 32, "Abschliessen", "maskeSatzbeenden", "endeButtonName=Abschliessen", 10003},
    {s3EventClick, "FileSaveClose", 0, "", "maskeSatzbeenden", "endeButtonZnr=0 endeButtonName=FileSaveClose", 10003},
    {s3EventClick, "rechnen", 0, "", "maskeButton", "aktionStr=DO_OBJECT s3ID=7 row=0", 10004},
    {s3EventClick, "wahl", 0, "", "maskeFeldedit", "s3ID=6 inhalt=? auswahlDialog=true", 10007},
    {s3EventChangedKillFocusByTab, "feld", 0, "", "maskeFeldedit", "row=0 s3ID=5 s3Type=T inhalt=neu", 10006},
    {s3EventChangedHasFocus, "feld", 0, "", "maskeFeldedit", "inhalt=neu", 10007},
    {s3EventChangedKillFocusByOther, "feld", 0, "", "maskeFeldedit", "inhalt=neu", 10005},
    {s3EventChanged, "feld", 0, "", "", "", 0},
    {s3EventReadOnlyEdited, "feld", 0, "", "readOnlyInfo", "row=0 s3ID=5", 10102},
    {s3EventMenu, "", 0, "InfoObjekt", "dbObjektInfo", "", 10100},
    {s3EventMenu, "", 0, "KommandoFavoritenMaske", "maskeToKommando", "mitParameter=false", 10113},
    {s3EventMenu, "", 0, "TabelleZeileAnfuegen", "", "", 0},
    {s3EventMenu, "", 0, "Unbekannt", "", "", 0},
};

class ScreenDispatch : public RecordScreenTest
{
};

INSTANTIATE_TEST_SUITE_P(QtLook, ScreenDispatch, ::testing::Values(Look::Qt), recordLookName);

} // namespace

TEST_P(ScreenDispatch, EachEventBecomesItsRequestInTheOrderOfDecisions)
{
    // Once with a server that offers the newer forms of the services, once with one that does not.
    const QStringList offered = m_shared->config.offeredServices;
    // The services whose name gains "_v2" in the first pass. A row for a further service with such
    // a form needs its name here too, or the script would expect the plain one.
    const char* const upgraded[] = {"maskeButton", "maskeFeldedit", "maskeUpdateZeilen", "dbMaskeInfo"};
    for (const bool v2 : {true, false}) {
        SCOPED_TRACE(v2 ? "_v2 offered" : "plain services");
        // Each pass opens a connection of its own, and the script names it by this number: 1 for
        // the first pass, 2 for the second.
        const int number = v2 ? 1 : 2;
        // With v2 maskeButton becomes maskeButton_v2, while verweisInfo stays as it is; in the
        // second pass every name stays plain.
        auto name = [&](const char* service) {
            QString n = QString::fromLatin1(service);
            for (const char* u : upgraded)
                if (v2 && n == QLatin1String(u))
                    n += QStringLiteral("_v2");
            return n;
        };
        QStringList offers = offered;
        if (!v2)
            offers.erase(std::remove_if(offers.begin(), offers.end(), [](const QString& o) { return o.endsWith(QLatin1String("_v2")); }),
                         offers.end());
        // Set before the screen opens, because its very first request, maskeUpdateZeilen, already
        // depends on what is offered.
        m_shared->config.offeredServices = offers;
        // The server's script: the screen's start, then one request per case.
        QString script = QStringLiteral("connection %1\nexpect %2 updateAktZeile=0\nsend %2\nexpect maskeInit\nsend maskeInit\n")
                             .arg(number)
                             .arg(name("maskeUpdateZeilen"));
        // A row without a request adds nothing to the script. The row for Berechnen adds "expect
        // maskeButton_v2 aktionStr=DO_OBJECT row=0" and "send maskeButton_v2" in the first pass.
        for (const DispatchCase& c : kCases)
            if (*c.request)
                script += QStringLiteral("expect %1 %2\nsend %1\n").arg(name(c.request), QLatin1String(c.fields));
        connection con(5 + number);
        // Guarded pointers, as is the frame: should either object go before the clean-up below,
        // the pointer is null and deleting it does nothing.
        QPointer<CommandSession> session;
        ScriptedScreen* screen = nullptr;
        QPointer<s3DocWindow> frame;
        // A fatal failure inside the helper only leaves the helper; without this check the loop
        // would go on with a null screen.
        ASSERT_NO_FATAL_FAILURE(openScripted(script, number, kScreen, con, session, screen, frame));

        for (const DispatchCase& c : kCases) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(s3EventTypeName(c.type)).arg(QLatin1String(c.field)).arg(c.actionKind).arg(QLatin1String(c.action)).toStdString());
            // Without a field the event names the window itself.
            s3IWidget* widget = *c.field ? widgetNamed(frame, QString::fromLatin1(c.field)) : frame.data();
            ASSERT_NE(widget, nullptr);
            // This is the "neu" in the requests of the change events. The rows that expect "++" or
            // "?" show that the content there does not come from the field.
            if (*c.field)
                widget->setText(s3Literal("neu"));
            // Taken before the event goes out, so that it is also the index of this row's own
            // answer in codes.
            const int answers = screen->codes.size();
            if (c.type == s3EventMenu) {
                s3ChildInfo action;
                action.m_name = s3String(QString::fromLatin1(c.action));
                action.m_function = c.actionKind;
                s3Event event(c.type, widget, action);
                screen->recvEvent(event);
            } else {
                s3Event event(c.type, widget);
                screen->recvEvent(event);
            }
            // Checked at once, without waiting: a request under way would have switched the
            // frame's events off.
            if (!*c.request) {
                EXPECT_TRUE(screen->isAktFrameEventsOn()) << "no request was sent";
                EXPECT_EQ(screen->codes.size(), answers);
                continue;
            }
            // The answer to this action shows a box, which is closed by its button before the row
            // is checked.
            if (QLatin1String(c.action) == QLatin1String("InfoMaske")) {
                s3DocWindow* box = waitForBox("screenInfo");
                ASSERT_NE(box, nullptr);
                clickNamed(box, QStringLiteral("ID_OK"));
            }
            // Waits for the events as well as the code, so that the next row does not meet a
            // screen still busy with this answer.
            ASSERT_TRUE(waitFor([&] { return screen->codes.size() > answers && screen->isAktFrameEventsOn(); }))
                << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
            // Only dbMaskeInfo has another code in its newer form, 10106 instead of 10105; the
            // other _v2 services keep theirs.
            EXPECT_EQ(screen->codes.at(answers), c.code == 10105 && v2 ? 10106 : c.code);
            // Fatal, since after one wrong request the script and the table are out of step and
            // the later rows would tell nothing.
            ASSERT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
        }
        delete frame.data();
        do_send_socket_close(session, 13);
        // The script has to be played to its end: a request still expected is a failure too.
        EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
        EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
        delete session;
    }
    m_shared->config.offeredServices = offered;
}
