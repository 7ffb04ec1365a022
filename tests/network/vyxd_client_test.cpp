/*
 * Checks, without a server, the bytes of a login request, the host name put into a local display
 * name, and the login answers that come back unchanged. The helpers are called directly and
 * compared with fixed values.
 */
#include <network/vyxdclient.h>

#include "../support/testsupport.h"

#include <QHostInfo>

#include <gtest/gtest.h>

TEST(VyxdClient, LoginRequestBytesCarryLengthAndStrings)
{
    const QByteArray bytes = vyxdClient::buildRequest(13, QStringList() << "ab"
                                                                        << "",
                                                      QStringList(), s3String());
    EXPECT_EQ(bytes, fromHex("00 00 00 04  00 00 00 2d  00 00 00 0d  00 00 00 00  00 00 00 00"
                             "00 00 00 01 00"       // client directory: empty
                             "00 00 00 00"          // no environment
                             "00 00 00 02"          // two arguments
                             "00 00 00 03 61 62 00" // "ab"
                             "00 00 00 01 00"));    // ""
    // The total counts itself: 20 bytes of header, 5 for the directory, 4 and 4 for the two
    // counts, 7 for "ab" and 5 for "" make 45, which is 0x2d.
    EXPECT_EQ(bytes.size(), 0x2d);
}

TEST(VyxdClient, DisplayNameGetsThisHostForLocalParts)
{
    const QString host = QHostInfo::localHostName();
    struct Case
    {
        const char* in;
        QString out;
    } cases[] = {
        {":0.0", host + ":0.0"},
        {"localhost:10.0", host + ":10.0"},
        {"127.0.0.1:0", host + ":0"},
        {"unix:1", host + ":1"},
        {"otherhost:0", "otherhost:0"},
        {"", ""},
    };
    for (const Case& c : cases) {
        s3String display = s3String(QString::fromLatin1(c.in));
        vyxdAdjustDisplay(display);
        EXPECT_EQ(QString(display), c.out) << c.in;
    }
}

TEST(VyxdClient, LoginAnswerWithoutMessageNumberStaysAsItIs)
{
    // After the line break stand zero, a negative number, a word, or nothing at all: none counts
    // as a message number.
    for (const char* answer : {"Willkommen\n0", "Willkommen\n-3\n", "Willkommen\nabc", "Willkommen"})
        EXPECT_EQ(QString(vyxdInterpretLoginAnswer(s3String(QString::fromLatin1(answer)))),
                  QString::fromLatin1(answer));
}
