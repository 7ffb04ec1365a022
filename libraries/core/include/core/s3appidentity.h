#pragma once

#include <core/s3string.h>

// The identity under which the client runs: its own, or that of a white-label
// file. While a white label is active, names, pictures and every dictionary
// text take the white-label product name in place of the built-in one.
class s3AppIdentity
{
public:
    bool isActive() const { return m_active; }
    s3String name() const { return m_name; }
    s3String productName() const { return m_productName; }
    s3String organizationName() const;
    s3String applicationName() const;
    s3String windowTitle() const;
    s3String iconName() const { return m_iconName; }
    s3String loginImageName() const;
    s3String toolbarLogoName() const { return m_toolbarLogoName; }
    s3String aboutDialogImageName() const { return m_aboutDialogImageName; }

    // The text with the built-in product name "Vozu ERP" replaced by the
    // identity's product name; unchanged while no identity is active.
    s3String replaceProductName(const s3String& text) const;

    // Reads a white-label file into this record (defined with the settings files).
    void load(const s3String& fileName);

    // Filled once at start by the white-label loader.
    void activate(const s3String& name)
    {
        m_name = name;
        m_active = true;
    }
    void setProductName(const s3String& value) { m_productName = value; }
    void setOrganizationName(const s3String& value) { m_organizationName = value; }
    void setApplicationName(const s3String& value) { m_applicationName = value; }
    void setDefaultWindowTitle(const s3String& value) { m_defaultWindowTitle = value; }
    void setIconName(const s3String& value) { m_iconName = value; }
    void setLoginImageName(const s3String& value) { m_loginImageName = value; }
    void setLoginImageNameRtl(const s3String& value) { m_loginImageNameRtl = value; }
    void setToolbarLogoName(const s3String& value) { m_toolbarLogoName = value; }
    void setAboutDialogImageName(const s3String& value) { m_aboutDialogImageName = value; }

private:
    bool m_active = false;
    s3String m_name;
    s3String m_productName;
    s3String m_organizationName;
    s3String m_applicationName;
    s3String m_defaultWindowTitle;
    s3String m_iconName;
    s3String m_loginImageName;
    s3String m_loginImageNameRtl;
    s3String m_toolbarLogoName;
    s3String m_aboutDialogImageName;
};

namespace glob {
// Created on first call, never freed.
s3AppIdentity* appIdentity();
} // namespace glob

// "2.36.0".
s3String s3ClientVersion();
// The version padded with "-" to 12 characters, then "=----------------2":
// the text of the version handshake.
s3String s3ClientBuildInfo();
