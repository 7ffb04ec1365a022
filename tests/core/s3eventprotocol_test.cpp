/*
 * Checks the texts that describe Qt events, objects and queued calls for a trace. Custom event
 * classes get a type number and a name through their base template, and the protocol looks both up
 * when it formats an event. Queued calls take another path: an event filter catches them on
 * delivery, and the protocol records them so that the last one can be asked for. Custom names,
 * ignored types and hidden marks are set through static calls, not on one protocol object, so the
 * tests use separate types and numbers for them.
 */
#include <core/s3customeventbase.h>
#include <core/s3exception.h>
#include <core/s3qeventprotocol.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include "../support/testsupport.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <private/qobject_p.h>

#include <gtest/gtest.h>

// Its toString() supplies the content of the ARGS line; the plain event below has no override and
// gets no such line.
class s3ProtocolArgsEvent : public s3CustomEventBase<s3ProtocolArgsEvent>
{
public:
    s3String toString() const override { return s3String("cmd=7"); }
};

class s3ProtocolPlainEvent : public s3CustomEventBase<s3ProtocolPlainEvent>
{
};

// Separate from the plain event because hiding applies to the class, and the plain event's text
// must still appear.
class s3ProtocolHiddenEvent : public s3CustomEventBase<s3ProtocolHiddenEvent>
{
};

namespace {

const QString kSeparator(120, QLatin1Char('-'));

// Builds the expected object part with the code under test, so the tests using it check only the
// text around it. The ObjectLine test pins the layout itself.
QString objectLine(QObject* object)
{
    return s3QEventProtocol::qObjectText(object);
}

// Records the queued calls that reach the receiver instead of running them.
class MetaCallRecorder : public QObject
{
public:
    s3QEventProtocol protocol;
    QStringList texts;

    // Returning true stops the delivery. The receiver lives on the stack and its slot is
    // deleteLater(), which must not run.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MetaCall)
            return false;
        s3String text;
        // The cast is valid because the type was checked above; the class comes from Qt's private
        // header.
        protocol.recordMetaCall(watched, static_cast<QMetaCallEvent*>(event), &text);
        texts << text;
        return true;
    }
};

} // namespace

// Numbers without a known name, such as 106 and 999, still give a complete text with "Unknown".
TEST(s3EventProtocolTest, QtEventTypeNames)
{
    const struct
    {
        int type;
        const char* text;
    } cases[] = {
        {1, "{type=1, typeName=Timer}"},
        {121, "{type=121, typeName=ApplicationActivated}"},
        {122, "{type=122, typeName=ApplicationDeactivated}"},
        {106, "{type=106, typeName=Unknown}"},
        {217, "{type=217, typeName=Unknown}"},
        {43, "{type=43, typeName=MetaCall}"},
        {999, "{type=999, typeName=Unknown}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s3QEventProtocol::qEventTypeText(c.type), s3String(c.text));
}

TEST(s3EventProtocolTest, ObjectLine)
{
    QObject object;
    const QString address = s3String::hex(&object);
    EXPECT_EQ(objectLine(&object),
              QStringLiteral("QObject                            (this=%1, thread=main      , name=)").arg(address));
    object.setObjectName(QStringLiteral("kunde"));
    EXPECT_TRUE(objectLine(&object).endsWith(QStringLiteral("name=kunde)")));
    EXPECT_TRUE(objectLine(nullptr).isEmpty());

    QThread thread;
    QObject elsewhere;
    // The thread is never started: moving the object only changes the thread it belongs to, and
    // that shows as an address instead of "main".
    elsewhere.moveToThread(&thread);
    EXPECT_TRUE(objectLine(&elsewhere).contains(QStringLiteral("thread=%1, ").arg(s3String::hex(&thread))));
}

TEST(s3EventProtocolTest, CustomEventsAreNamedAfterTheirClassAndShowTheirArguments)
{
    s3QEventProtocol protocol;
    QObject receiver;
    s3ProtocolArgsEvent args;
    const int type = s3ProtocolArgsEvent::type();
    EXPECT_GE(type, int(QEvent::User));
    EXPECT_EQ(args.QEvent::type(), type);
    EXPECT_NE(s3ProtocolPlainEvent::type(), type);
    const QString typeText = QStringLiteral("{type=%1, typeName=class s3ProtocolArgsEvent}").arg(type);
    EXPECT_EQ(s3QEventProtocol::qEventTypeText(type), typeText);
    // The arg() call with several strings replaces the markers in one pass, so a percent sign in
    // an inserted text is left alone.
    EXPECT_EQ(protocol.qEventText(&receiver, &args),
              QStringLiteral("QEVENT : %1\nQOBJECT: %2\nARGS   : {cmd=7}\n%3")
                  .arg(typeText, objectLine(&receiver), kSeparator));

    s3ProtocolPlainEvent plain;
    EXPECT_EQ(protocol.qEventText(&receiver, &plain),
              QStringLiteral("QEVENT : %1\nQOBJECT: %2\n%3")
                  .arg(s3QEventProtocol::qEventTypeText(plain.QEvent::type()), objectLine(&receiver), kSeparator));

    QEvent timer(QEvent::Timer);
    EXPECT_EQ(protocol.qEventText(&receiver, &timer),
              QStringLiteral("QEVENT : {type=1, typeName=Timer}\nQOBJECT: %1\n%2").arg(objectLine(&receiver), kSeparator));
}

TEST(s3EventProtocolTest, HiddenAndIgnoredTypesGiveNoText)
{
    s3ProtocolHiddenEvent::setHidden();
    s3QEventProtocol protocol;
    QObject receiver;
    s3ProtocolHiddenEvent hidden;
    EXPECT_TRUE(protocol.qEventText(&receiver, &hidden).isEmpty());
    QEvent ignored(static_cast<QEvent::Type>(998));
    // 998 lies below QEvent::User, so it cannot collide with a custom event type.
    s3QEventProtocol::addIgnoredQEventType(998);
    EXPECT_TRUE(protocol.qEventText(&receiver, &ignored).isEmpty());
}

TEST(s3EventProtocolTest, RegistrationIsTracedUnderFlag400)
{
    // Local to this test, so that its first type() call falls under the callback. A class
    // registered earlier would leave no trace line.
    class s3ProtocolTracedEvent : public s3CustomEventBase<s3ProtocolTracedEvent>
    {
    };
    static QStringList lines;
    const bool had = glob::testFlags()->contains(400);
    glob::testFlags()->insert(400);
    s3TestausProxy::instance()->setCallback([](const s3String& text, bool) { lines << text; });
    const int type = s3ProtocolTracedEvent::type();
    // The second call returns the registered number without tracing, hence exactly one line below.
    s3ProtocolTracedEvent::type();
    // Callback and flag are put back before the assertion, which leaves the test at once when it
    // fails.
    s3TestausProxy::instance()->setCallback(nullptr);
    if (!had)
        glob::testFlags()->remove(400);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("s3CustomEventBase<class ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(">::type() = %1").arg(type)));
}

TEST(s3EventProtocolTest, CustomNamesOnlyForUserTypes)
{
    // Custom names are accepted between QEvent::User (1000) and QEvent::MaxUser (65535): 70000 is
    // above that range and 12 below it.
    EXPECT_THROW(s3QEventProtocol::addCustomQEventName(70000, s3String("x")), s3Exception);
    EXPECT_THROW(s3QEventProtocol::addCustomQEventName(12, s3String("x")), s3Exception);
    s3QEventProtocol::addCustomQEventName(65000, s3String("Eigener"));
    EXPECT_EQ(s3QEventProtocol::qEventTypeText(65000), s3String("{type=65000, typeName=Eigener}"));
}

TEST(s3EventProtocolTest, QueuedCallsAreKeptInARingOfForty)
{
    MetaCallRecorder recorder;
    EXPECT_TRUE(recorder.protocol.lastMetaCallText().isEmpty());
    QObject sender;
    QObject receiver;
    receiver.setObjectName(QStringLiteral("empf"));
    receiver.installEventFilter(&recorder);
    // The queued connection makes Qt post a MetaCall event for each signal. Within one thread a
    // default connection would call the slot directly, and the filter would see nothing.
    QObject::connect(&sender, SIGNAL(objectNameChanged(QString)), &receiver, SLOT(deleteLater()),
                     Qt::QueuedConnection);

    // One call more than the ring holds, so the last entry has to be found after the ring has
    // wrapped. Each name differs because Qt emits the signal only on a real change.
    for (int i = 1; i <= 41; ++i)
        sender.setObjectName(QStringLiteral("call-%1").arg(i));
    // Delivers the waiting calls now, without an event loop. By then the sender already bears its
    // last name, "call-41".
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    ASSERT_EQ(recorder.texts.size(), 41);

    const QString threadAndObject = QStringLiteral("(thread=main      , object=%1)");
    const QString expected =
        QStringLiteral("SIGNAL : %1::%2%3 \"call-41\"\nSLOT   : %4::%5%6 \"empf\"\n%7")
            .arg(QStringLiteral("QObject").leftJustified(40),
                 QStringLiteral("objectNameChanged(QString)").leftJustified(80),
                 threadAndObject.arg(s3String::hex(&sender)), QStringLiteral("QObject").leftJustified(40),
                 QStringLiteral("deleteLater()").leftJustified(80), threadAndObject.arg(s3String::hex(&receiver)),
                 kSeparator);
    EXPECT_EQ(recorder.texts.last(), expected);
    EXPECT_EQ(recorder.protocol.lastMetaCallText(), expected);

    // A call without a sender shows only the method.
    QMetaObject::invokeMethod(&receiver, "deleteLater", Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    EXPECT_TRUE(recorder.protocol.lastMetaCallText().startsWith(QStringLiteral("METHOD : QObject ")));
    // A single line break: the SIGNAL and SLOT pair is replaced by one METHOD line.
    EXPECT_EQ(recorder.protocol.lastMetaCallText().count(QLatin1Char('\n')), 1);

    // Neither an event nor a place for the text is required; the call is still recorded as a
    // METHOD entry.
    recorder.protocol.recordMetaCall(&receiver, nullptr, nullptr);
    EXPECT_TRUE(recorder.protocol.lastMetaCallText().startsWith(QStringLiteral("METHOD : ")));
    receiver.removeEventFilter(&recorder);
}
