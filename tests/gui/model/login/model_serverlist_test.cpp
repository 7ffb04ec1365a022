// The server list of the main ini file: entry texts with blanks and missing
// fields, entries that cannot be used, duplicate names and the order.
#include "model/login/s3serverlist.h"

#include <core/s3settings.h>

#include <QFile>
#include <QTemporaryDir>

#include "../../../support/testsupport.h"

#include <gtest/gtest.h>

TEST(ServerList, EntryTextsWithBlanksMissingFieldsAndBadValues)
{
    struct Case
    {
        const char* text;
        bool ok;
        const char* name;
        const char* host;
        int port;
        bool tls;
        const char* clientDir;
        const char* clientWinDir;
        const char* testFlags;
        const char* serverFlags;
        const char* reason;
    } cases[] = {
        {"Produktion; erp1.example.org; 4711; 1; /u/erp/prod; //erp1/prod; ; ", true, "Produktion",
         "erp1.example.org", 4711, true, "/u/erp/prod", "//erp1/prod", "", "", ""},
        {"Test;erp-test;4711;0;/u/erp/test;;206 253;2", true, "Test", "erp-test", 4711, false, "/u/erp/test",
         "/u/erp/test", "206 253", "2", ""},
        // Blanks around fields go; missing trailing fields are empty.
        {"  Demo  ;  127.0.0.1 ;4711", true, "Demo", "127.0.0.1", 4711, false, "", "", "", "", ""},
        {"Demo;h;1;TRUE;/c", true, "Demo", "h", 1, true, "/c", "/c", "", "", ""},
        {"Demo;h;65535;false", true, "Demo", "h", 65535, false, "", "", "", "", ""},
        {"Demo;h;4711;yes", true, "Demo", "h", 4711, false, "", "", "", "", ""},
        // Entries that cannot be used.
        {"", false, "", "", 0, false, "", "", "", "", "no name"},
        {" ; h; 4711", false, "", "", 0, false, "", "", "", "", "no name"},
        {"Demo", false, "", "", 0, false, "", "", "", "", "no host"},
        {"Demo; ; 4711", false, "", "", 0, false, "", "", "", "", "no host"},
        {"Demo; h", false, "", "", 0, false, "", "", "", "", "port '' is no number from 1 to 65535"},
        {"Demo; h; 0", false, "", "", 0, false, "", "", "", "", "port '0' is no number from 1 to 65535"},
        {"Demo; h; 70000", false, "", "", 0, false, "", "", "", "", "port '70000' is no number from 1 to 65535"},
        {"Demo; h; 47x", false, "", "", 0, false, "", "", "", "", "port '47x' is no number from 1 to 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        s3ServerEntry entry;
        s3String reason;
        ASSERT_EQ(s3ServerList::parseEntry(s3String(c.text), entry, reason), c.ok);
        if (!c.ok) {
            EXPECT_EQ(reason, s3String(c.reason));
            continue;
        }
        EXPECT_EQ(entry.name, s3String(c.name));
        EXPECT_EQ(entry.host, s3String(c.host));
        EXPECT_EQ(entry.port, c.port);
        EXPECT_EQ(entry.tls, c.tls);
        EXPECT_EQ(entry.clientDir, s3String(c.clientDir));
        EXPECT_EQ(entry.clientWinDir, s3String(c.clientWinDir));
        EXPECT_EQ(entry.testFlags, s3String(c.testFlags));
        EXPECT_EQ(entry.serverFlags, s3String(c.serverFlags));
    }
}

// Entries come in the order of their numbers; duplicates (letter case
// ignored, as the names name ini groups) and unusable entries are left out
// with their reasons; other keys are no entries.
TEST(ServerList, ReadsTheGroupInNumberOrderWithoutDuplicates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vozugui.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[servers]\n"
               "default=Test\n"
               "10=Zehn; h10; 10\n"
               "2=Test; erp-test; 4711; 0; /u/erp/test\n"
               "1=Produktion; erp1; 4711; 1; /u/erp/prod\n"
               "3=TEST; other; 1\n"
               "4=Kaputt; h4\n"
               "note=not an entry\n"
               "[Produktion]\n"
               "theme=blue\n");
    file.close();
    s3Settings settings(s3String(path), 0, s3String());
    s3ServerList list;
    list.read(settings);
    EXPECT_EQ(list.names(), QStringList({"Produktion", "Test", "Zehn"}));
    EXPECT_EQ(list.defaultName(), "Test");
    EXPECT_EQ(list.indexOf(s3Literal("test")), 1);
    EXPECT_EQ(list.indexOf(s3Literal("Nirgends")), -1);
    EXPECT_EQ(list.skipped(), QStringList({"[servers] 3: the name 'TEST' is listed already",
                                           "[servers] 4: port '' is no number from 1 to 65535"}));
    EXPECT_TRUE(list.entries().at(0).tls);

    // A file without the group gives an empty list.
    s3Settings none;
    list.read(none);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(list.defaultName().isEmpty());
}
