// Each helper program carries its file version, read back through the
// platform's version query as the error report and the test dumps read it.
#include "buildpaths.h"
#include "../support/testsupport.h"

#include <core/s3systemqueries.h>

#include <gtest/gtest.h>

TEST(HelperPrograms, CarryTheirFileVersion)
{
    const char* const programs[] = {
#ifdef MAPIMAILER_PATH
        MAPIMAILER_PATH,
#endif
#ifdef OUTLOOKMAILER_PATH
        OUTLOOKMAILER_PATH,
#endif
#ifdef ACROBATPRINTER_PATH
        ACROBATPRINTER_PATH,
#endif
#ifdef GUILAUNCH_PATH
        GUILAUNCH_PATH,
#endif
        nullptr};
    for (const char* const* program = programs; *program != nullptr; ++program) {
        SCOPED_TRACE(*program);
        EXPECT_EQ(s3GetFileVersion(s3String(buildPath(*program))), QStringLiteral("2.36.0.0"));
    }
    // A program of the build without the version section has none.
#ifdef GUILAUNCHPEER_PATH
    EXPECT_EQ(s3GetFileVersion(s3String(buildPath(GUILAUNCHPEER_PATH))), QString());
#endif
}
