/*
 * Checks how a message box's button set is found from its name and its icon from the set, and that
 * under test flag 199 the error and info boxes return null and hand their text to the test proxy.
 * The flag and the proxy's callback outlive a test, so the second test sets both before it opens a
 * box and takes both away before it checks the trace.
 */
#include "dialog/s3messagebox.h"

#include <core/s3recentevents.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <gtest/gtest.h>

TEST(s3MessageBoxTest, ButtonSetsAndTheirIcons)
{
    const struct
    {
        const char* name;
        int set;
        const char* icon;
    } cases[] = {
        {"BU_OK", BU_OK, "IDI_INFORMATION"},
        {"BU_YES_NO", BU_YES_NO, "IDI_QUESTION"},
        {"BU_NO_YES", BU_NO_YES, "IDI_QUESTION"},
        {"BU_YES_NO_CANCEL", BU_YES_NO_CANCEL, "IDI_QUESTION"},
        {"BU_NO_YES_CANCEL", BU_NO_YES_CANCEL, "IDI_QUESTION"},
        {"BU_OK_CANCEL", BU_OK_CANCEL, "IDI_WARNING"},
        {"BU_CANCEL_OK", BU_CANCEL_OK, "IDI_WARNING"},
        {"BU_RETRY_CANCEL", -1, "IDI_INFORMATION"},
        {"bu_ok", -1, "IDI_INFORMATION"},
        {"", -1, "IDI_INFORMATION"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name must match exactly: "bu_ok" and the empty name give -1 just as an unknown set
        // does, and -1 in turn gets the information icon.
        EXPECT_EQ(s3ButtonSetFromName(s3String(c.name)), c.set);
        EXPECT_EQ(s3IconForButtonSet(c.set), s3String(c.icon));
    }
    EXPECT_EQ(s3IconForButtonSet(7), s3String("IDI_INFORMATION"));
}

TEST(s3MessageBoxTest, AutomaticTestModeTracesTheBoxByItsDialogName)
{
    // Static because the callback captures nothing and so can reach no automatic variable; cleared
    // because it keeps its text when the test is repeated in one process.
    static QString traced;
    traced.clear();
    glob::testFlags()->insert(199);
    s3TestausProxy::instance()->setCallback([](const s3String& piece, bool) { traced += piece; });
    EXPECT_EQ(s3ErrorBox(nullptr, s3String("APP_KILLTHREAD"), s3String("Verbindung weg"), true), nullptr);
    EXPECT_EQ(s3InfoBox(nullptr, s3String("Hinweis"), s3String("fertig"), true), nullptr);
    s3TestausProxy::instance()->setCallback(nullptr);
    glob::testFlags()->remove(199);
    EXPECT_TRUE(traced.contains("s3MessageBox('APP_KILLTHREAD') IDI_WARNING: Verbindung weg")) << traced.toStdString();
    EXPECT_TRUE(traced.contains("s3MessageBox('Hinweis') IDI_INFORMATION: fertig")) << traced.toStdString();
    // The error report's journal names the box too.
    EXPECT_TRUE(s3RecentServicesText().contains("s3MessageBox"));
}
