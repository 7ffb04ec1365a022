/*
 * Checks reading process environment variables by name and changing them through an object that
 * remembers the earlier value. The tests alter the real environment of the test process, so they
 * clean up the variables they set. A change made through the object is also visible to Qt's own
 * readers.
 */
#include <core/s3envvar.h>

#include "../support/testsupport.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

TEST(EnvVar, PathIsFoundInAnyCaseOtherNamesExactly)
{
    const QByteArray oldPath = qgetenv("PATH");
    // With the exact name gone, only a search that ignores case can find "Path".
    qunsetenv("PATH");
    qputenv("Path", "/bin");
    qputenv("Temp_S3ENV", "t");
    EXPECT_EQ(s3GetEnvironmentVariable("PATH"), "/bin");
    EXPECT_EQ(s3GetEnvironmentVariable("pAtH"), "/bin");
    EXPECT_EQ(s3GetEnvironmentVariable("Temp_S3ENV"), "t");
    EXPECT_EQ(s3GetEnvironmentVariable("TEMP_S3ENV"), "");
    EXPECT_EQ(s3GetEnvironmentVariable(""), "");
    qunsetenv("Path");
    qunsetenv("Temp_S3ENV");
    qputenv("PATH", oldPath);
}

TEST(EnvVar, SetUnsetAndRestore)
{
    qunsetenv("S3ENV_A");
    s3EnvVar var("S3ENV_A");
    EXPECT_EQ(var, "");
    var.set("one");
    EXPECT_EQ(var, "one");
    EXPECT_EQ(qgetenv("S3ENV_A"), "one");
    // Programs started from here see it too.
    EXPECT_EQ(QProcessEnvironment::systemEnvironment().value("S3ENV_A"), "one");
    // Setting an empty value removes the variable instead of leaving it defined and empty.
    var.set("");
    EXPECT_FALSE(qEnvironmentVariableIsSet("S3ENV_A"));

    var.set("two");
    // The variable did not exist when the object was built, so restoring means removing it.
    var.restore();
    EXPECT_FALSE(qEnvironmentVariableIsSet("S3ENV_A"));
    EXPECT_EQ(var.savedValue(), "");

    qputenv("S3ENV_A", "before");
    s3EnvVar existing("S3ENV_A");
    existing.unset();
    EXPECT_FALSE(qEnvironmentVariableIsSet("S3ENV_A"));
    existing.unset(); // nothing to do
    existing.restore();
    EXPECT_EQ(qgetenv("S3ENV_A"), "before");
    qputenv("S3ENV_A", "changed");
    // Reads the environment again, which picks up a change made behind the object's back.
    EXPECT_EQ(existing.refresh(), "changed");
    EXPECT_EQ(existing.name(), "S3ENV_A");
    qunsetenv("S3ENV_A");
}

TEST(EnvVar, EmptyNameChangesNothing)
{
    s3EnvVar none;
    // Without a name there is no variable to write, and the value stays empty.
    none.set("x");
    EXPECT_EQ(none, "");
    EXPECT_EQ(none.name(), "");
    s3EnvVar copy("HOME");
    s3EnvVar other = copy;
    EXPECT_EQ(other.name(), "HOME");
    EXPECT_EQ(other.savedValue(), copy.savedValue());
}

} // namespace
