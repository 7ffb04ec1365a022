/*
 * Checks how an identity rewrites the product name in texts and which name each getter falls back
 * to, then the version texts of the client. The identities under test are local objects, so the
 * shared one behind glob::appIdentity() stays inactive.
 */
#include <core/s3appidentity.h>

#include "../support/testsupport.h"

#include <gtest/gtest.h>

namespace {

TEST(AppIdentity, ProductNameReplacement)
{
    s3AppIdentity identity;
    EXPECT_EQ(identity.replaceProductName("Welcome to Vozu ERP"), "Welcome to Vozu ERP");
    identity.activate("acme");
    identity.setProductName("acme");
    EXPECT_EQ(identity.replaceProductName("Welcome to Vozu ERP"), "Welcome to acme");
    identity.setProductName("");
    // An empty product name takes the blank before it along, so no gap is left in front of the
    // "!". At the start of a text the blank after it goes instead.
    EXPECT_EQ(identity.replaceProductName("Welcome to Vozu ERP!"), "Welcome to!");
    EXPECT_EQ(identity.replaceProductName("Vozu ERP client"), "client");
    EXPECT_EQ(identity.replaceProductName("vozu erp stays"), "vozu erp stays");
}

TEST(AppIdentity, NamesFallBackToTheIdentityName)
{
    s3AppIdentity identity;
    identity.activate("acme");
    EXPECT_EQ(identity.windowTitle(), "acme");
    EXPECT_EQ(identity.organizationName(), "acme");
    EXPECT_EQ(identity.applicationName(), "acme");
    identity.setProductName("Acme ERP");
    EXPECT_EQ(identity.windowTitle(), "Acme ERP");
    // windowTitle() prefers this title, then the product name, then the identity's name.
    identity.setDefaultWindowTitle("Acme");
    identity.setOrganizationName("Acme Inc.");
    EXPECT_EQ(identity.windowTitle(), "Acme");
    EXPECT_EQ(identity.organizationName(), "Acme Inc.");
    identity.setLoginImageName("/a/left.png");
    identity.setLoginImageNameRtl("/a/right.png");
    EXPECT_EQ(identity.loginImageName(), "/a/left.png");
}

TEST(AppIdentity, ClientVersionTexts)
{
    EXPECT_EQ(s3ClientVersion(), "2.36.0");
    EXPECT_EQ(s3ClientBuildInfo(), "2.36.0------=----------------2");
    EXPECT_EQ(s3ClientBuildInfo(), s3ClientBuildInfo());
    EXPECT_FALSE(glob::appIdentity()->isActive());
    EXPECT_EQ(glob::appIdentity(), glob::appIdentity());
}

} // namespace
