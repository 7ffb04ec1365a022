/*
 * Pins the text that services write to the trace while their messages are packed and unpacked.
 * Each test opens a TraceCapture with the flags it needs, drives one service through its endpoints
 * and checks the collected text. Flag 104 turns on the lines per field, and 105 adds arrays and
 * maps to them.
 */
#include "servicetestsupport.h"

#include "sockettestsupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {
// The trace without the running call numbers at the start of each call.
QString withoutCallNumbers(const QString& text)
{
    QString t = text;
    // The newline is captured and put back, since ^ without the multiline option matches just the
    // start of the text. "7 CLIENT_SEND_DDEInfo(" becomes "# CLIENT_SEND_DDEInfo(", while field
    // lines begin with blanks and stay as they are.
    t.replace(QRegularExpression(QStringLiteral("(^|\n)\\d+ ")), QStringLiteral("\\1# "));
    return t;
}
} // namespace

TEST(serviceTraceTest, OneLinePerFieldLabelledToTheLongestNameOfItsHalf)
{
    TraceCapture trace({104});
    s3ServiceEndpoint server(s3CallNesting::ServerSide), client;
    s3ServiceCodec<s3Service_DDEInfo>::sendRequest(&server, {s3String("Excel"), s3String("System")});
    ASSERT_TRUE(deliver(server, client));
    s3String application, topic;
    ASSERT_TRUE(SERVER_RECV_DDEInfo(&client, application, topic));
    // The answer has a width of its own: "ok" is padded to the 4 letters of "data", whereas the
    // names of the request are padded to the 11 of "application".
    SERVER_SEND_DDEInfo(&client, true, s3String("Excel, System"));
    EXPECT_EQ(withoutCallNumbers(trace.all()),
              QStringLiteral("# CLIENT_SEND_DDEInfo(\n"
                             "   application = \"Excel\"\n"
                             "   topic       = \"System\"\n"
                             ")\n"
                             "# SERVER_RECV_DDEInfo(\n"
                             "   application = \"Excel\"\n"
                             "   topic       = \"System\"\n"
                             ")\n"
                             "# SERVER_SEND_DDEInfo(\n"
                             "   ok   = T\n"
                             "   data = \"Excel, System\"\n"
                             ")\n"));
}

TEST(serviceTraceTest, ArraysAndMapsOnlyWithFlag105)
{
    s3Request_moveScreenRows move{4, {1, 2}, false};
    {
        TraceCapture trace({104});
        s3ServiceEndpoint server(s3CallNesting::ServerSide);
        s3ServiceCodec<s3Service_moveScreenRows>::sendRequest(&server, move);
        const QString text = trace.all();
        // Both names are padded to 10, the length of "rowNumbers", although that field itself is
        // left out without flag 105.
        EXPECT_TRUE(text.contains(QLatin1String("   rowInsert  = 4\n   sort       = F\n")))
            << text.toStdString();
    }
    TraceCapture trace({104, 105});
    s3ServiceEndpoint server(s3CallNesting::ServerSide);
    s3ServiceCodec<s3Service_moveScreenRows>::sendRequest(&server, move);
    EXPECT_TRUE(trace.all().contains(QLatin1String("rowNumbers")));
}

TEST(serviceTraceTest, NothingIsTracedWithoutFlag104)
{
    TraceCapture trace;
    s3ServiceEndpoint con;
    CLIENT_SEND_zubMode(&con, s3String("trace"));
    EXPECT_TRUE(trace.all().isEmpty());
}
