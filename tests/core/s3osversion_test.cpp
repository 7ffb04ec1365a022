/*
 * Checks how Windows version data, registry values and terminal session queries turn into text,
 * levels and yes/no answers. The fixture points the registry stores at a fresh temporary folder,
 * so an edition or identifier is found only where a test wrote it first. Most tests build a
 * version record by hand and hand it to s3OSVersionWin with a kernel string and a 64-bit flag. The
 * last test asks the process-wide s3OSVersion instead, and the session test runs without the
 * fixture.
 */
#include <core/s3osversion.h>
#include <core/s3terminalsession.h>

#include "../support/testsupport.h"

#include <platform/registry.h>
#include <platform/wtsapi32.h>

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Leaves the major, minor and build fields at zero, so the numbers the tests expect can come only
// from the kernel string.
OSVERSIONINFOEXW record(BYTE productType, WORD suites, const wchar_t* servicePack = L"")
{
    OSVERSIONINFOEXW info;
    std::memset(&info, 0, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(info);
    info.wProductType = productType;
    info.wSuiteMask = suites;
    // Copies at most 127 characters into the 128-character field; the last one stays zero from the
    // memset, so the text is always terminated.
    std::wcsncpy(info.szCSDVersion, servicePack, 127);
    return info;
}

class OSVersionTest : public ::testing::Test
{
protected:
    void SetUp() override { RegSetStoreFolders(registry.path(), registry.path()); }
    // Runs before the registry member is destroyed, so the stores stop pointing at the folder
    // before it is deleted.
    void TearDown() override { RegSetStoreFolders(QString(), QString()); }
    QTemporaryDir registry;
};
} // namespace

TEST_F(OSVersionTest, DescriptionsByTable)
{
    // The first three numbers of the kernel string give version and build: "6.1.0-13-amd64" is 6.1
    // Build 0, and "4.0" without a third part is Build 0 too. Product type 3 turns 10.0 into a
    // server name, type 2 does not. An unrecognised version has an empty compact name and level 0.
    struct Case
    {
        BYTE productType;
        WORD suites;
        const wchar_t* servicePack;
        const char* kernel;
        bool wow64;
        const char* description;
        const char* compact;
        int level;
    } cases[] = {
        {1, 0, L"", "10.0.19045", true, "Windows 10 (Workstation) 10.0 Build 19045, 64 Bit", "Windows10", 9},
        {3, 0, L"", "10.0.17763", false, "Windows Server 2016 (Server) 10.0 Build 17763", "WindowsServer 2016", 10},
        {2, 0, L"", "10.0.14393", false, "Windows 10 (Domain Controller) 10.0 Build 14393", "Windows10", 9},
        {1, 0, L"Service Pack 1", "6.1.7601", true, "Windows 7 (Workstation) 6.1 Build 7601 Service Pack 1, 64 Bit", "Windows7", 5},
        {1, 0, L"", "6.3.9600", false, "Windows 8.1 (Workstation) 6.3 Build 9600", "Windows8.1", 7},
        {1, 0, L"", "5.2.3790", false, "Windows ??? (Workstation) 5.2 Build 3790", "", 0},
        {3, 0, L"", "5.1.2600", false, "Windows ??? (Server) 5.1 Build 2600", "", 0},
        {1, 0, L"", "6.1.0-13-amd64", false, "Windows 7 (Workstation) 6.1 Build 0", "Windows7", 5},
        {7, 0, L"", "4.0", false, "Windows ??? (ProductType: 7) 4.0 Build 0", "", 0},
    };
    for (const Case& c : cases) {
        const s3OSVersionWin v(record(c.productType, c.suites, c.servicePack), c.kernel, c.wow64);
        EXPECT_EQ(v.descriptionText(), QString::fromUtf8(c.description)) << c.kernel;
        EXPECT_EQ(v.compactNameText(), QString::fromUtf8(c.compact)) << c.kernel;
        EXPECT_EQ(v.level(), c.level) << c.kernel;
        // Level 5 is Windows 7 and level 7 is Windows 8.1, so the 6.1 rows pass only the first of
        // these two checks.
        EXPECT_EQ(v.win7OrLater(), c.level >= 5);
        EXPECT_EQ(v.win8OrLater(), c.level >= 7);
    }
}

TEST_F(OSVersionTest, EditionFromRegistryAndSuiteBits)
{
    EXPECT_EQ(s3OSVersionWin(record(1, 0x0010), "10.0.1", false).editionText(), QStringLiteral("Terminal"));
    // A suite bit without a name appears as eight hex digits.
    EXPECT_EQ(s3OSVersionWin(record(1, 0x1000), "10.0.1", false).editionText(), QStringLiteral("0x00001000"));
    {
        // QSettings writes its values out when destroyed, so this block must close before the
        // version object below reads the store.
        QSettings hklm(RegStoreFile("HKEY_LOCAL_MACHINE"), QSettings::IniFormat);
        hklm.setValue("SOFTWARE/Microsoft/Windows NT/CurrentVersion/EditionID", "Professional");
        hklm.setValue("HARDWARE/DESCRIPTION/System/Identifier", "AT/AT COMPATIBLE");
    }
    // 0x0110 combines 0x0010 and 0x0100. The registry's edition comes first, then the suite names
    // from the lower bit up.
    const s3OSVersionWin v(record(3, 0x0110), "10.0.1", false);
    EXPECT_EQ(v.editionText(), QStringLiteral("Professional, Terminal, SingleUserTS"));
    EXPECT_EQ(v.systemIdentifierText(), QStringLiteral("AT/AT COMPATIBLE"));
    EXPECT_TRUE(v.terminalServer());
    EXPECT_TRUE(v.server());
}

TEST(TerminalSessionTest, OneConsoleSessionAndTheClientAddressRecord)
{
    EXPECT_EQ(s3GetSessionId(), QStringLiteral("1"));
    EXPECT_EQ(s3GetSessionIdNumber(), 1u);
    EXPECT_TRUE(s3GetClientName().isEmpty());
    EXPECT_TRUE(s3GetClientAddress().isEmpty());
    qputenv("SESSIONNAME", "Console");
    EXPECT_EQ(s3GetSessionName(), QStringLiteral("Console"));
    qunsetenv("SESSIONNAME");
    EXPECT_TRUE(s3GetSessionName().isEmpty());

    WTS_CLIENT_ADDRESS address{};
    address.AddressFamily = 2;
    // The IPv4 address starts at the third byte, after two bytes that do not show in the text.
    const BYTE bytes[] = {0, 0, 192, 168, 1, 20};
    std::memcpy(address.Address, bytes, sizeof(bytes));
    // The full record is 24 bytes, 4 for the family and 20 for the address; a length of 23 gives
    // empty text.
    EXPECT_EQ(s3ClientAddressText(&address, 24), QStringLiteral("192.168.1.20"));
    EXPECT_TRUE(s3ClientAddressText(&address, 23).isEmpty());
    address.AddressFamily = 23;
    EXPECT_TRUE(s3ClientAddressText(&address, 24).isEmpty());
}

TEST_F(OSVersionTest, ProcessWideObjectDescribesTheEmulatedRelease)
{
    EXPECT_EQ(s3OSVersion::compactName(), QStringLiteral("Windows10"));
    // Compares only up to "10.0", leaving the build number and what follows open.
    EXPECT_TRUE(s3OSVersion::description().startsWith(QLatin1String("Windows 10 (Workstation) 10.0")));
    EXPECT_TRUE(s3OSVersion::isWin8OrLater());
    EXPECT_FALSE(s3OSVersion::isServer());
}
