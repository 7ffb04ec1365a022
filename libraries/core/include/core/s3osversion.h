/*
 * Holds texts about the Windows system and answers yes-or-no questions about it, through an
 * abstract base and its Windows implementation. The texts lie in the base and are handed out by
 * reference; the derived class answers from a numeric level, the version record and a WOW64 flag.
 * The static functions need no object from the caller.
 */
#pragma once

#include <core/s3string.h>

#include <platform/sysinfoapi.h>

// The process-wide description of the Windows system the program runs on.
class s3OSVersion
{
public:
    virtual ~s3OSVersion() = default;
    virtual bool vistaOrLater() const { return false; }
    virtual bool win7OrLater() const { return false; }
    virtual bool win8OrLater() const { return false; }
    virtual bool server() const { return false; }
    virtual bool terminalServer() const { return false; }
    // Pure, so the base cannot be created by itself; the other questions default to false.
    virtual bool wow64() const = 0;

    static s3OSVersion* instance();
    static s3String description();
    static const s3String& compactName();
    static s3String systemIdentifier();
    static s3String edition();
    static bool isWin7OrLater();
    static bool isWin8OrLater();
    static bool isServer();
    static bool isTerminalServer();

    const s3String& descriptionText() const { return m_description; }
    const s3String& compactNameText() const { return m_compactName; }
    const s3String& productType() const { return m_productType; }
    const s3String& systemIdentifierText() const { return m_systemIdentifier; }
    const s3String& editionText() const { return m_edition; }

protected:
    s3String m_description;
    s3String m_compactName;
    s3String m_productType;
    s3String m_systemIdentifier;
    s3String m_edition;
};

class s3OSVersionWin : public s3OSVersion
{
public:
    // Reads the system: the version record, the kernel version Qt reports and the registry.
    s3OSVersionWin();
    // The same from given facts; the registry still gives edition and identifier.
    s3OSVersionWin(const OSVERSIONINFOEXW& versionInfo, const s3String& kernelVersion, bool isWow64);

    // The levels nest: 5 makes this and win7OrLater true but not win8OrLater, and the starting
    // level 0 fails all three.
    bool vistaOrLater() const override { return m_level >= 3; }
    bool win7OrLater() const override { return m_level >= 5; }
    bool win8OrLater() const override { return m_level >= 7; }
    bool server() const override { return m_versionInfo.wProductType == 3; }
    // Tests one bit, whatever else is set: 0x0110 gives true, 0x0100 false.
    bool terminalServer() const override { return (m_versionInfo.wSuiteMask & 0x0010) != 0; }
    bool wow64() const override { return m_wow64; }
    int level() const { return m_level; }

private:
    void build(const s3String& kernelVersion);

    // Has no initial value here, so a constructor must fill it before server() or terminalServer()
    // reads it.
    OSVERSIONINFOEXW m_versionInfo;
    int m_level = 0;
    bool m_wow64 = false;
};
