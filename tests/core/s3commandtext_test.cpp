// The one reading of a command text that decides what a command is, wherever it comes from.
#include <core/s3commandtext.h>

#include <gtest/gtest.h>

TEST(CommandText, QuotesWhiteSpaceAndCaseDoNotHideWhatACommandIs)
{
    using K = s3CommandKind;
    struct Case
    {
        const char* text;
        K kind;
        const char* read;
    };
    const Case cases[] = {
        {"%/usr/bin/touch F", K::LocalProgram, "%/usr/bin/touch F"},
        {"\"%/usr/bin/touch F\"", K::LocalProgram, "%/usr/bin/touch F"},
        {"'%/usr/bin/touch F'", K::LocalProgram, "%/usr/bin/touch F"},
        {"  \t\"%calc\"\r\n", K::LocalProgram, "%calc"},
        {"\"\"%calc\"\"", K::LocalProgram, "%calc"},
        {"\"' \"%calc\" '\"", K::LocalProgram, "%calc"},
        {"\" %calc \"", K::LocalProgram, "%calc"},
        {"\xc2\xa0%calc", K::LocalProgram, "%calc"},
        {"\"%\"/opt/my prog\" -x\"", K::LocalProgram, "%\"/opt/my prog\" -x"},
        {"JetztDiagnosemeldungAusgeben", K::ClientOnly, "JetztDiagnosemeldungAusgeben"},
        {"'jetztdiagnosemeldungausgeben '", K::ClientOnly, "jetztdiagnosemeldungausgeben"},
        {"\"SHOWSCREEN:::kunde.lay\"", K::ClientOnly, "SHOWSCREEN:::kunde.lay"},
        {"\tautotest::standardKommandos", K::ClientOnly, "autotest::standardKommandos"},
        {"\"DebugNullPointer\"", K::ClientOnly, "DebugNullPointer"},
        {"debugqfatal", K::ClientOnly, "debugqfatal"},
        {"testausgabezeigen", K::ClientOnly, "testausgabezeigen"},
        {"\"VOZUURL:%25calc\"", K::Link, "VOZUURL:%25calc"},
        {" vozuurl:?CMD=ARTIKEL", K::Link, "vozuurl:?CMD=ARTIKEL"},
        // guilaunch hands its other schemes over as they came: the client reads them as links.
        {"vyx:%25calc", K::Link, "vyx:%25calc"},
        {"'VoZuCmD:%22%25calc%22%00'", K::Link, "VoZuCmD:%22%25calc%22%00"},
        {"\tVYX:JetztDiagnosemeldungAusgeben", K::Link, "VYX:JetztDiagnosemeldungAusgeben"},
        {"vyxhelp:chapter", K::Other, "vyxhelp:chapter"},
        {"ARTIKEL", K::Other, "ARTIKEL"},
        {"\"ARTIKEL 4711\"", K::Other, "ARTIKEL 4711"},
        // Quotes that do not enclose the whole text stay.
        {"\"%calc", K::Other, "\"%calc"},
        {"'%calc\"", K::Other, "'%calc\""},
        {"ARTIKEL %calc", K::Other, "ARTIKEL %calc"},
        {"%2525calc", K::LocalProgram, "%2525calc"},
        {"\xef\xbc\x85"
         "calc",
         K::Other, "\xef\xbc\x85"
                   "calc"}, // a full-width per cent sign starts nothing
        {"", K::Empty, ""},
        {" \"''\" ", K::Empty, ""},
        {"\"\" ''", K::Other, "\"\" ''"},
        {"\"'\"", K::Other, "'"},
    };
    for (const Case& c : cases) {
        const s3String text(QString::fromUtf8(c.text));
        SCOPED_TRACE(text.toStdString());
        const s3CommandReading reading = s3ReadCommand(text);
        EXPECT_EQ(int(reading.kind), int(c.kind));
        EXPECT_EQ(reading.text, QString::fromUtf8(c.read));
        EXPECT_EQ(s3IsClientOnlyCommand(text), c.kind == K::ClientOnly);
        // The command topic takes off one pair of double quotes first: the reading stays the same.
        EXPECT_EQ(int(s3ReadCommand(text.unquoted()).kind), int(c.kind));
    }
    EXPECT_EQ(s3ReadCommand(s3String("'% /usr/bin/touch F'")).programLine(), s3String(" /usr/bin/touch F"));
    EXPECT_TRUE(s3ReadCommand(s3String("ARTIKEL")).programLine().isEmpty());
}

// A link's values are judged by their characters, and a refused link is shown
// without its password.
TEST(CommandText, ControlCharactersAndLinkPasswords)
{
    for (ushort c = 0; c < 0x20; ++c)
        EXPECT_TRUE(s3HasControlCharacter(QStringLiteral("ab") + QChar(c) + QStringLiteral("cd"))) << c;
    EXPECT_TRUE(s3HasControlCharacter(QString(QChar(0x7f))));
    for (const char* text : {"", "ARTIKEL 4711", "\xc2\xa0", "\xc2\x80", "\xef\xbc\x85", "~"})
        EXPECT_FALSE(s3HasControlCharacter(QString::fromUtf8(text))) << text;

    const struct
    {
        const char* text;
        const char* shown;
    } links[] = {
        {"vozuurl:KUNDE?PASSWORD=geheim", "vozuurl:KUNDE?PASSWORD=********"},
        {"vozuurl:KUNDE?dde=X&password=geheim&client=100", "vozuurl:KUNDE?dde=X&password=********&client=100"},
        {"vozuurl:?Password=a&PASSWORD=b", "vozuurl:?Password=********&PASSWORD=********"},
        {"vozuurl:KUNDE?CLIENT=100&PaSsWoRd=", "vozuurl:KUNDE?CLIENT=100&PaSsWoRd=********"},
        // Only a pair of a link: the word elsewhere stays.
        {"PASSWORD=geheim", "PASSWORD=geheim"},
        {"vozuurl:KUNDE PASSWORD=x", "vozuurl:KUNDE PASSWORD=x"},
        // The value reaches to the next pair, as the link reader reads it: an
        // "&" that starts no pair is part of it, encoded or not.
        {"vozuurl:KUNDE?PASSWORD=ab&cd&CLIENT=100", "vozuurl:KUNDE?PASSWORD=********&CLIENT=100"},
        {"vozuurl:KUNDE?PASSWORD=ab&cd", "vozuurl:KUNDE?PASSWORD=********"},
        {"vozuurl:KUNDE?PASSWORD=ab%26cd&DEBUG=1", "vozuurl:KUNDE?PASSWORD=********&DEBUG=1"},
        {"\"vozuurl:KUNDE?DDE=X&PASSWORD=ab&x=1&y&Cmd=A\"", "\"vozuurl:KUNDE?DDE=X&PASSWORD=********&Cmd=A\""},
        // A key in percent-encoded letters is the key the reader decodes.
        {"vozuurl:KUNDE?%50ASSWORD=ab&cd", "vozuurl:KUNDE?%50ASSWORD=********"},
        {"vozuurl:KUNDE?CLIENT=1&pass%77ord=ab&%43LIENT=2", "vozuurl:KUNDE?CLIENT=1&pass%77ord=********&%43LIENT=2"},
        // Only the last "?" before the first "&" pair starts one; an earlier one is the command's.
        {"vozuurl:A?PASSWORD=x?DDE=y", "vozuurl:A?PASSWORD=x?DDE=y"},
        {"vozuurl:A?DDE=y?PASSWORD=x&DEBUG", "vozuurl:A?DDE=y?PASSWORD=********"},
    };
    for (const auto& l : links)
        EXPECT_EQ(s3MaskLinkPasswords(s3String(l.text)), s3String(l.shown)) << l.text;
}

// A control character that a box or a log would act on is named instead.
TEST(CommandText, ControlCharactersShowVisibly)
{
    EXPECT_EQ(s3VisibleControlCharacters(QString::fromUtf8("vozu\nVYX\t_1") + QChar(0) + QChar(0x7f) + QChar(0x1f) +
                                         QString::fromUtf8("\xc2\xa0\xc3\xa4")),
              s3String(QString::fromUtf8("vozuU+000AVYXU+0009_1U+0000U+007FU+001F\xc2\xa0\xc3\xa4")));
    EXPECT_EQ(s3VisibleControlCharacters(QStringLiteral("vozu-VYX_100")), s3String("vozu-VYX_100"));
    EXPECT_EQ(QString(QLatin1String(s3SecretMask)), QStringLiteral("********"));
}
