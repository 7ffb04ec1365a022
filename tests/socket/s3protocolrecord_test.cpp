/*
 * Checks that a service request described by a field list is packed, read back and traced through
 * the same list. The macros expand TEST_FIELDS_LOGIN once for each purpose, so the order of its
 * lines is also the order of the bytes and of the trace.
 */
#include <shared/rpapplux_s_i.h>

#include "sockettestsupport.h"
#include "../support/testsupport.h"

#include <gtest/gtest.h>

// A service request described like the records: every field with its header, a
// password traced only as set or not.
#define TEST_FIELDS_LOGIN(F)                        \
    F(int, int, maxPaketSize, MaxPaketSize, plain)  \
    F(string, s3String, passwdnr, Passwdnr, secret) \
    F(CP, CP, cursorPos, CursorPos, plain)          \
    F(s3SoVariantHash, s3SoVariantHash, extraParametersIn, ExtraParametersIn, plain)
// Makes the TestLogin type with an `m_` member for each line of the list and the nameWidth used
// for tracing.
S3_PROTOCOL_FIELDS(TestLogin, TEST_FIELDS_LOGIN)

TEST(protocolFieldsTest, ServiceFieldsTravelWithHeadersAndHideSecrets)
{
    TestLogin request;
    request.m_maxPaketSize = 8192;
    request.m_passwdnr = s3String("Geheim!");
    request.m_cursorPos = CP(1, 2);
    request.m_extraParametersIn.insert(s3String("access_token"), V(s3String("tok123"), 0, false));
    PackBuffer p;
    // Each value follows its type's marker: 01 and 68 38 31 39 32 for the int 8192, 04 and a
    // length for the text. The mark `secret` has no effect here: the value is packed whole, or it
    // could not be read back.
    S3_PACK_FIELDS(TEST_FIELDS_LOGIN, &p.cursor, request, true);
    EXPECT_EQ(p.body(), fromHex("01 68 38 31 39 32  04 07 47 65 68 65 69 6d 21  06 04 43 50 2e 32 01 02"
                                "07 01 56 01 0c 61 63 63 65 73 73 5f 74 6f 6b 65 6e 06 74 6f 6b 31 32 33 00 30"));
    TestLogin back;
    PackBuffer r(p.body());
    EXPECT_TRUE(S3_UNPACK_FIELDS(TEST_FIELDS_LOGIN, &r.cursor, back, true));
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(back.m_passwdnr, request.m_passwdnr);
    EXPECT_TRUE(back.m_cursorPos == request.m_cursorPos);
    EXPECT_EQ(back.m_extraParametersIn, request.m_extraParametersIn);

    // A request whose header says bool where an int is expected.
    PackBuffer bad(fromHex("03 31"));
    EXPECT_FALSE(S3_UNPACK_FIELDS(TEST_FIELDS_LOGIN, &bad.cursor, back, true));
    EXPECT_TRUE(bad.cursor.errorText.contains(QLatin1String("type=1 read_type=3")));

    // The extra flags print nested content that 104 alone leaves out, so the secrets must stay
    // hidden at both levels of detail.
    for (const std::initializer_list<int>& flags : {std::initializer_list<int>{104},
                                                    std::initializer_list<int>{104, 105, 269}}) {
        TraceCapture trace(flags);
        vpk_trace_text(s3String("CLIENT_SEND_login"), false, s3String(), 0);
        vpk_trace_parens(true);
        S3_TRACE_FIELDS(TEST_FIELDS_LOGIN, request, TestLogin::nameWidth);
        vpk_trace_parens(false);
        const QString text = TraceCapture::text();
        EXPECT_FALSE(text.contains(QLatin1String("Geheim")));
        EXPECT_FALSE(text.contains(QLatin1String("tok123")));
        EXPECT_TRUE(text.startsWith(QStringLiteral("CLIENT_SEND_login(\n"
                                                   "   maxPaketSize      = 8192\n"
                                                   "   passwdnr          = T\n"
                                                   "   cursorPos         = {\n"
                                                   "      row  = 1\n")))
            << text.toStdString();
    }
}
