/*
 * Describes the running Windows release as texts and a numeric level. The static accessors go
 * through instance(), which builds one object on first use. Both constructors first settle the
 * version record and the WOW64 flag and then call build(), which reads these members and combines
 * them with the kernel version, the two tables and the registry. The release name comes from the
 * kernel version text, while product type, suites and service pack come from the record.
 */
#include <core/s3osversion.h>
#include <core/s3systemqueries.h>

#include <QStringList>
#include <QSysInfo>

#include <cstring>

namespace {
// A level of 0 with a null name marks a role the release does not have: 5.1 has no server row
// entry and 5.2 no workstation one.
struct Release
{
    int major, minor;
    int workstationLevel;
    const char* workstationName;
    int serverLevel;
    const char* serverName;
};

// Levels rise with the release, but 6.2 and 6.3 share 7 and 8, so a level cannot tell "8" from
// "8.1"; only the name can. Rows are matched on major and minor alone.
const Release releases[] = {
    {5, 1, 1, "XP", 0, nullptr},
    {5, 2, 0, nullptr, 2, "Server 2003"},
    {6, 0, 3, "Vista", 4, "Server 2008"},
    {6, 1, 5, "7", 6, "Server 2008 R2"},
    {6, 2, 7, "8", 8, "Server 2012"},
    {6, 3, 7, "8.1", 8, "Server 2012 R2"},
    {10, 0, 9, "10", 10, "Server 2016"},
};

struct Suite
{
    unsigned bit;
    const char* name;
};

// The order here is the order of the names in the edition text, not the order of the bits.
const Suite suites[] = {
    {0x0200, "Home"},
    {0x0004, "BackOffice"},
    {0x0080, "DataCenter"},
    {0x0002, "Enterprise"},
    {0x0001, "SmallBusiness"},
    {0x0020, "SmallBusinessRestricted"},
    {0x0400, "Blade"},
    {0x2000, "StorageServer"},
    {0x4000, "ComputeServer"},
    {0x8000, "HomeServer"},
    {0x0008, "Communications"},
    {0x0040, "EmbeddedNT"},
    {0x0010, "Terminal"},
    {0x0100, "SingleUserTS"},
};

// Major, minor and build of a dotted version; missing parts are 0.
void parseKernel(const QString& text, int* major, int* minor, int* build)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // Takes only the leading digits of a part, so "7601-x" counts as 7601, and a part that starts
    // with another character counts as 0.
    auto number = [&parts](int i) {
        if (i >= parts.size())
            return 0;
        QString digits;
        for (QChar c : parts.at(i)) {
            if (!c.isDigit())
                break;
            digits += c;
        }
        return digits.toInt();
    };
    *major = number(0);
    *minor = number(1);
    *build = number(2);
}
} // namespace

s3OSVersion* s3OSVersion::instance()
{
    // Initialised once even when several threads arrive together, and never deleted, so the
    // references handed out stay valid until the process ends.
    static s3OSVersion* version = new s3OSVersionWin;
    return version;
}

s3String s3OSVersion::description() { return instance()->m_description; }
const s3String& s3OSVersion::compactName() { return instance()->m_compactName; }
s3String s3OSVersion::systemIdentifier() { return instance()->m_systemIdentifier; }
s3String s3OSVersion::edition() { return instance()->m_edition; }
bool s3OSVersion::isWin7OrLater() { return instance()->win7OrLater(); }
bool s3OSVersion::isWin8OrLater() { return instance()->win8OrLater(); }
bool s3OSVersion::isServer() { return instance()->server(); }
bool s3OSVersion::isTerminalServer() { return instance()->terminalServer(); }

s3OSVersionWin::s3OSVersionWin()
{
    std::memset(&m_versionInfo, 0, sizeof(m_versionInfo));
    // GetVersionExW reads the size to learn which form of the record it may fill, so it must be
    // set before the call.
    m_versionInfo.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    // After a failure the record is cleared again, so build() works on zeros instead of a partly
    // filled record.
    if (!GetVersionExW(&m_versionInfo))
        std::memset(&m_versionInfo, 0, sizeof(m_versionInfo));
    BOOL isWow64 = FALSE;
    // The return value reports only whether the query worked; the answer is in isWow64. A failed
    // query counts as not WOW64. The flag is true for a 32-bit process on 64-bit Windows, not for
    // a native 64-bit one.
    m_wow64 = IsWow64Process(GetCurrentProcess(), &isWow64) && isWow64;
    // Only a Windows kernel has a row in the release table; elsewhere the
    // version record of the system layer names the release it stands for.
    const s3String kernel = QSysInfo::kernelType() == QLatin1String("winnt")
                                ? s3String(QSysInfo::kernelVersion())
                                : s3Literal("%1.%2.%3").arg(QString::number(m_versionInfo.dwMajorVersion), QString::number(m_versionInfo.dwMinorVersion), QString::number(m_versionInfo.dwBuildNumber));
    build(kernel);
}

// Takes the version data from the caller, so a release other than the running one can be
// described. Edition and system identifier are still read from the registry.
s3OSVersionWin::s3OSVersionWin(const OSVERSIONINFOEXW& versionInfo, const s3String& kernelVersion,
                               bool isWow64)
    : m_versionInfo(versionInfo), m_wow64(isWow64)
{
    build(kernelVersion);
}

void s3OSVersionWin::build(const s3String& kernelVersion)
{
    s3String edition = s3GetRegistryValue("HKEY_LOCAL_MACHINE",
                                          "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "EditionID");
    // Each bit that finds a name is cleared from this copy, so what is left at the end are the
    // bits without one. With 0x1100 the loop adds "SingleUserTS" and 0x1000 remains, which is
    // appended as a hex number.
    unsigned mask = m_versionInfo.wSuiteMask;
    for (const Suite& s : suites) {
        if (mask & s.bit) {
            if (!edition.isEmpty())
                edition += ", ";
            edition += s.name;
            mask &= ~s.bit;
        }
    }
    if (mask) {
        if (!edition.isEmpty())
            edition += ", ";
        edition += s3String::hex(mask);
    }
    m_edition = edition;

    switch (m_versionInfo.wProductType) {
    case 1: m_productType = "Workstation"; break;
    case 2: m_productType = "Domain Controller"; break;
    case 3: m_productType = "Server"; break;
    default: m_productType = s3Literal("ProductType: %1").arg(int(m_versionInfo.wProductType)); break;
    }

    int major = 0, minor = 0, buildNumber = 0;
    parseKernel(kernelVersion, &major, &minor, &buildNumber);
    const char* name = nullptr;
    for (const Release& r : releases) {
        if (r.major == major && r.minor == minor) {
            m_level = server() ? r.serverLevel : r.workstationLevel;
            name = server() ? r.serverName : r.workstationName;
            break;
        }
    }
    if (m_level == 0)
        name = nullptr;

    // A workstation with kernel 6.1.7601 gives "Windows 7 (Workstation) 6.1 Build 7601", followed
    // by the service pack and the 64-bit note where they apply.
    m_description = "Windows ";
    if (name) {
        m_description += name;
        m_compactName = s3String("Windows") + name;
    } else {
        m_description += "???";
    }
    if (!m_productType.isEmpty())
        m_description += s3Literal(" (%1)").arg(m_productType);
    m_description += s3Literal(" %1.%2 Build %3")
                         .arg(QString::number(major), QString::number(minor), QString::number(buildNumber));
    // The field holds 128 characters; the bounded length keeps the read inside it even when no
    // terminator is present.
    const s3String servicePack = QString::fromWCharArray(m_versionInfo.szCSDVersion,
                                                         int(wcsnlen(m_versionInfo.szCSDVersion, 128)));
    if (!servicePack.isEmpty())
        m_description += " " + servicePack;
    if (wow64())
        m_description += ", 64 Bit";
    m_systemIdentifier = s3GetRegistryValue("HKEY_LOCAL_MACHINE", "HARDWARE\\DESCRIPTION\\System", "Identifier");
}
